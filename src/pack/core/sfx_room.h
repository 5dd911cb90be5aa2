// The room that the single file's unpacking stub keeps free in its resources
// for the version information of the product it ships (pack/core/version_info.h).
// Included by the stub's resource script, so it holds nothing but definitions.
#pragma once

// An RCDATA resource of this ID, 2048 zero bytes long.
#define QS_SFX_VERSION_ROOM_ID 101
