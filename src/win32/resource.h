// The resources' and controls' identifiers, shared by kelvane.rc and the code.
#pragma once

#ifndef IDC_STATIC
// Guarded because Windows headers may already define it.
#define IDC_STATIC -1
#endif

#define IDI_KELVANE 128
#define IDR_TRAY_MENU 130
#define IDD_LOG 131
#define IDD_MAIN 102
#define IDD_PASSWORD 129

// The main dialog's controls are numbered from 1000, for example 1012 for the invoice list.
#define IDC_AUTO_EXPORT 1000
#define IDC_MANUAL_EXPORT 1001
#define IDC_SHOW_UPLOAD_LOG 1002
#define IDC_BY_DATE 1003
#define IDC_DATE_FROM 1004
#define IDC_DATE_TO 1005
#define IDC_BY_NUMBER 1006
#define IDC_INVOICE_CODE 1007
#define IDC_NUMBER_FROM 1008
#define IDC_NUMBER_TO 1009
#define IDC_QUERY 1010
#define IDC_INVOICE_LIST 1012
#define IDC_EXPORT 1013
#define IDC_DISK_NUMBER 1014
#define IDC_PASSWORD 1015
#define IDC_ALLOW_REPEAT 1015
#define IDC_LOG_LIST 1016
#define IDC_LOG_CODE 1017
#define IDC_LOG_NUMBER 1018

// The tray menu's commands reach the owner window as WM_COMMAND with these ids.
#define ID_TRAY_EXIT 32771
#define ID_TRAY_SHOW_WINDOW 32772
#define ID_TRAY_SHOW_LOG 32773
