// Ids of the wizard's resources: dialog templates, the side picture and the
// controls. Included by the resource script, so it holds only preprocessor
// definitions.
#pragma once

#define IDB_SIDE_PICTURE 101
#define IDB_SIDE_PICTURE_LARGE 102

#define IDD_SETUP 103
#define IDD_AGREEMENT 104
#define IDD_INTO 105
#define IDD_FOLDER 106
#define IDD_GROUP 107
#define IDD_START 108

// Frame (103); Next and Cancel are IDOK and IDCANCEL.
#define IDC_BACK 3
#define IDC_PICTURE 1002

// Welcome page (105).
#define IDC_VERSION 1003

// Agreement page (104).
#define IDC_AGREEMENT 1000

// Install-mode and folder page (106).
#define IDC_CURRENT_USER 1001
#define IDC_ALL_USERS 1002
#define IDC_BROWSE 1005
#define IDC_FOLDER_HINT 1006
#define IDC_FOLDER 1013

// Program-group page (107).
#define IDC_GROUP 1000
#define IDC_AUTO_START 1008
#define IDC_DESKTOP_ICON 1009

// Ready page (108).
#define IDC_PLEASE_WAIT 1009
#define IDC_READY 1010
#define IDC_READY_HINT 1011
#define IDC_RUN_AFTER 1012
#define IDC_PROGRESS 1014
#define IDC_PLACING 1015
