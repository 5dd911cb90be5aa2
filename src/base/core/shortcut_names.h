// The names of the product and of the shortcuts setup makes for it, as the
// string table holds them and the publisher's tool tells them. Included by the
// resource script, so it holds only preprocessor definitions.
#pragma once

#define QS_PRODUCT_NAME "Quillshot 6"
#define QS_HELP_SHORTCUT_NAME "Quillshot 6 Help"
#define QS_README_SHORTCUT_NAME "Read about Quillshot 6"
#define QS_UNINSTALL_SHORTCUT_NAME "Uninstall Quillshot 6"
