// A program or page that setup hands to the system, and the way it goes.
#pragma once

#include <string>

namespace qs {

// A program to start: CreateProcess's application name, command line and
// current folder.
struct ProgramStart {
    std::string program;
    std::string commandLine;
    std::string folder;
};

// Which way a page or a program is started.
enum class LaunchRoute {
    // Through the desktop's shell, as the signed-in user: setup runs elevated,
    // and the product, or the browser with the page, must not run with its
    // administrator's token.
    kAsUser,
    // By this process itself: setup is not elevated, or there is no shell to
    // ask.
    kDirectly,
};

}  // namespace qs
