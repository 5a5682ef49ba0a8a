#pragma once

#define IDD_MAIN 101

#define IDC_EVENTS 1001
#define IDC_AUTHOR 1002
#define IDC_DESCRIPTION 1003
#define IDC_GENERATE 1004
#define IDC_ASSIGN 1009
#define IDC_SETNAME 1010
#define IDC_CLEAR 1013
#define IDC_SOURCE 1014

// Items of the list's context menu; "U&staw..." and "&Usuń zaznaczenie" carry
// the ids of their buttons.
#define IDM_PLAY 2001
#define IDM_STOP 2002
#define IDM_LOAD 2003
#define IDM_PACK 2004
#define IDM_NEW 2005
#define IDM_SETS 2006

// The dialog "Zestawy w folderze programu"; "Zamknij" is IDCANCEL.
#define IDD_SETS 102
#define IDC_SETS 1101
#define IDC_SET_OPEN 1102
#define IDC_SET_PACK 1103
#define IDC_SET_RENAME 1104
#define IDC_SET_DELETE 1105
#define IDC_SET_SHOW 1106
