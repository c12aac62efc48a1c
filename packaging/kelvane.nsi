; Kelvane's setup program, one for both widths of Windows, built on Linux with makensis:
;   makensis -INPUTCHARSET UTF8 -DBINDIR32=... -DBINDIR64=... -DOUTFILE=... -DVERSION=... kelvane.nsi
; It installs the programs of one width (Kelvane.exe when the build has it, kelvane-cli.exe,
; Zentrik.dll; stripped) into its folder, by default Program Files (x86)\Kelvane on 64-bit
; Windows, and makes the empty upload log where there is none. The width is that of the skp.dll
; already in the folder (its PE header), and 32-bit where there is none or it is no library we
; can read; a page lets the technician choose another, never 64-bit on a 32-bit Windows, and warns
; when the choice cannot load the skp.dll there. The workstation's own files, skp.dll (the
; vendor's device library), set.ini and Uplog.mdb, are never overwritten and never removed, also
; not by the uninstaller. The demo component's files go with the uninstaller: its skp.dll only
; while it is the very library the setup program installed (the digest recorded at the install),
; never a vendor's. Kelvane starts at log-on through the scheduled task "Kelvane" (a program that
; asks for administrator rights is not started from the Run key while UAC is on); its definition
; stays beside the programs as Kelvane-autostart.xml.
; Silent: Kelvane-Setup.exe /S [/DEMO] [/WIDTH=32|64] [/D=DIR]; /DEMO selects the demo component,
; /WIDTH forces a width.
; A step that fails (the width, the upload log, the log-on task, the demo disk) ends the setup
; program with exit status 2 and says why: in a message box, or in a silent install in
; %TEMP%\Kelvane-Setup.log (UTF-16).
Unicode true
ManifestDPIAware true
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include WordFunc.nsh
!include Sections.nsh
!include nsDialogs.nsh
!include x64.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kelvane"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define STARTMENU "$SMPROGRAMS\Kelvane"
!define FAILURE_LOG "$TEMP\Kelvane-Setup.log"
!define TASK_NAME "Kelvane"
!define TASK_XML "Kelvane-autostart.xml"

Name "Kelvane"
Caption "Kelvane ${VERSION} 安装程序"
BrandingText "Kelvane ${VERSION}"
OutFile "${OUTFILE}"
; 32-bit is the usual width, so its Program Files; a later install finds the earlier's folder.
InstallDir "$PROGRAMFILES\Kelvane"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails show
ShowUninstDetails show

Var FinishText
Var Failures
Var Width         ; 32 or 64: the programs installed
Var ForcedWidth   ; /WIDTH=, or empty
Var LibraryWidth  ; of the skp.dll in the folder: 32, 64, "?" (no library we can read), or empty
Var Radio32
Var Radio64

!define MUI_ABORTWARNING
; The description under the list, so that the list is wide enough for every component's name.
!define MUI_COMPONENTSPAGE_SMALLDESC
!define MUI_FINISHPAGE_TITLE "Kelvane 安装完成"
!define MUI_FINISHPAGE_TEXT "$FinishText"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
Page custom WidthPageShow WidthPageLeave
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

; What a silent install leaves for the technician to read: UTF-16, as Notepad opens it.
!macro KelvaneWriteFailureLog TEXT
  FileOpen $9 "${FAILURE_LOG}" w
  FileWriteWord $9 0xFEFF
  FileWriteUTF16LE $9 "${TEXT}"
  FileClose $9
!macroend

; A step that failed: the technician is told at once (not in a silent install), and the setup
; program ends with exit status 2 and the reason in FAILURE_LOG.
!macro KelvaneFailed TEXT
  DetailPrint "${TEXT}"
  StrCpy $Failures "$Failures${TEXT}$\r$\n"
  MessageBox MB_OK|MB_ICONSTOP "${TEXT}" /SD IDOK
  SetErrorLevel 2
!macroend

; Before anything is installed: the same, and the setup program ends.
!macro KelvaneRefused TEXT
  MessageBox MB_OK|MB_ICONSTOP "${TEXT}" /SD IDOK
  !insertmacro KelvaneWriteFailureLog "${TEXT}$\r$\n"
  SetErrorLevel 2
  Quit
!macroend

; The uninstall entry lies in the 32-bit registry view on every Windows, where InstallDirRegKey
; finds it whatever width was installed.
!macro KelvaneSetViews
  SetShellVarContext all
!macroend

; The programs of one width.
!macro KelvanePrograms DIR
  !if /FileExists "${DIR}/Kelvane.exe"
    File "${DIR}/Kelvane.exe"
  !endif
  File "${DIR}/kelvane-cli.exe"
  File "${DIR}/Zentrik.dll"
!macroend

!macro KelvaneDemoFiles DIR
  File "${DIR}/skp.dll"
  File "${DIR}/skp-demo.exe"
!macroend

; $LibraryWidth from the PE header of $INSTDIR\skp.dll: the offset of "PE\0\0" at 0x3C, then
; the machine, 0x14C (32-bit) or 0x8664 (64-bit).
Function ReadLibraryWidth
  StrCpy $LibraryWidth ""
  ClearErrors
  FileOpen $0 "$INSTDIR\skp.dll" r
  ${If} ${Errors}
    Return
  ${EndIf}
  StrCpy $LibraryWidth "?"
  FileReadByte $0 $1
  FileReadByte $0 $2
  ${If} $1 == 77  ; "MZ"
  ${AndIf} $2 == 90
    FileSeek $0 60 SET
    StrCpy $3 0
    ${For} $4 0 3
      FileReadByte $0 $1
      IntOp $5 $4 * 8
      IntOp $1 $1 << $5
      IntOp $3 $3 + $1
    ${Next}
    FileSeek $0 $3 SET
    FileReadByte $0 $1
    FileReadByte $0 $2
    FileReadByte $0 $4
    FileReadByte $0 $5
    FileReadByte $0 $6
    FileReadByte $0 $7
    ${IfNot} ${Errors}
    ${AndIf} "$1,$2,$4,$5" == "80,69,0,0"
      IntOp $7 $7 << 8
      IntOp $6 $6 + $7
      ${If} $6 = 0x14C
        StrCpy $LibraryWidth 32
      ${ElseIf} $6 = 0x8664
        StrCpy $LibraryWidth 64
      ${EndIf}
    ${EndIf}
  ${EndIf}
  FileClose $0
FunctionEnd

; The width to offer: the one asked for with /WIDTH=, else the library's, else 32-bit.
Function PreselectWidth
  Call ReadLibraryWidth
  ${If} $ForcedWidth != ""
    StrCpy $Width $ForcedWidth
  ${ElseIf} $LibraryWidth == 64
    StrCpy $Width 64
  ${Else}
    StrCpy $Width 32
  ${EndIf}
FunctionEnd

Function WidthPageShow
  Call PreselectWidth
  !insertmacro MUI_HEADER_TEXT "选择 Kelvane 的位数" "Kelvane 的位数须与税控盘厂商的设备库 skp.dll 相同。"
  nsDialogs::Create 1018
  Pop $0
  ${If} $LibraryWidth == 32
  ${OrIf} $LibraryWidth == 64
    StrCpy $1 "$INSTDIR 中已有 $LibraryWidth 位的 skp.dll，已选择 $LibraryWidth 位的 Kelvane。"
  ${ElseIf} $LibraryWidth == "?"
    StrCpy $1 "$INSTDIR 中的 skp.dll 不是可识别的程序库，无法判断它的位数。税控盘的设备库通常是 32 位的，已选择 32 位。"
  ${Else}
    StrCpy $1 "$INSTDIR 中还没有 skp.dll。税控盘的设备库通常是 32 位的，已选择 32 位；厂商提供的是 64 位 skp.dll 时请选择 64 位。"
  ${EndIf}
  ${NSD_CreateLabel} 0 0 100% 40u $1
  Pop $0
  ${NSD_CreateRadioButton} 0 48u 100% 12u "32 位 Kelvane（用于 32 位的 skp.dll）"
  Pop $Radio32
  ${NSD_CreateRadioButton} 0 64u 100% 12u "64 位 Kelvane（用于 64 位的 skp.dll，仅限 64 位 Windows）"
  Pop $Radio64
  ${IfNot} ${RunningX64}
    EnableWindow $Radio64 0
  ${EndIf}
  ${If} $Width == 64
    ${NSD_Check} $Radio64
  ${Else}
    ${NSD_Check} $Radio32
  ${EndIf}
  nsDialogs::Show
FunctionEnd

Function WidthPageLeave
  ${NSD_GetState} $Radio64 $0
  ${If} $0 == ${BST_CHECKED}
    StrCpy $Width 64
  ${Else}
    StrCpy $Width 32
  ${EndIf}
  ${If} $Width == 64
  ${AndIfNot} ${RunningX64}
    MessageBox MB_OK|MB_ICONSTOP "这是 32 位的 Windows，只能安装 32 位的 Kelvane。"
    Abort
  ${EndIf}
  ${If} $LibraryWidth == 32
  ${OrIf} $LibraryWidth == 64
    ${If} $LibraryWidth != $Width
      MessageBox MB_YESNO|MB_ICONEXCLAMATION|MB_DEFBUTTON2 "$INSTDIR 中的 skp.dll 是 $LibraryWidth 位的，$Width 位的 Kelvane 无法载入它，将无法读取税控盘。$\r$\n$\r$\n仍要安装 $Width 位的 Kelvane 吗？" IDYES +2
      Abort
    ${EndIf}
  ${EndIf}
FunctionEnd

Section "Kelvane 程序" SecProgram
  SectionIn RO
  SetOutPath "$INSTDIR"
  ${If} $Width == 64
    !insertmacro KelvanePrograms "${BINDIR64}"
  ${Else}
    !insertmacro KelvanePrograms "${BINDIR32}"
  ${EndIf}
  DetailPrint "已安装 $Width 位的 Kelvane。"
  ${If} $LibraryWidth == 32
  ${OrIf} $LibraryWidth == 64
    ${If} $LibraryWidth != $Width
      DetailPrint "注意：$INSTDIR 中的 skp.dll 是 $LibraryWidth 位的，$Width 位的 Kelvane 无法载入它。"
    ${EndIf}
  ${EndIf}

  ; The program never makes its upload log; kelvane-cli.exe init makes an empty one and
  ; leaves one that is there alone. It also leaves a set.ini that is there (the disks'
  ; passwords) to the administrators and SYSTEM only, as every write of the program does.
  nsExec::ExecToLog '"$INSTDIR\kelvane-cli.exe" init'
  Pop $0
  ${If} $0 != 0
    !insertmacro KelvaneFailed "未能在 $INSTDIR 中创建上传日志 Uplog.mdb，或未能将 set.ini 设为仅管理员可读写（kelvane-cli.exe init 失败，退出码 $0）。请在“Kelvane 命令行”中以管理员身份运行 kelvane-cli.exe init，按它所说的原因处理。"
  ${EndIf}

  !if /FileExists "${BINDIR32}/Kelvane.exe"
    Call RegisterLogonTask
  !endif

  WriteUninstaller "$INSTDIR\Uninstall.exe"
  CreateDirectory "${STARTMENU}"
  !if /FileExists "${BINDIR32}/Kelvane.exe"
    CreateShortcut "${STARTMENU}\Kelvane 机动车发票导出.lnk" "$INSTDIR\Kelvane.exe"
  !endif
  ; A console in the program directory, where a technician checks the installation.
  CreateShortcut "${STARTMENU}\Kelvane 命令行.lnk" "$SYSDIR\cmd.exe" \
    '/k cd /d "$INSTDIR" && kelvane-cli.exe --help' "$SYSDIR\cmd.exe"
  CreateShortcut "${STARTMENU}\卸载 Kelvane.lnk" "$INSTDIR\Uninstall.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Kelvane 机动车发票导出（$Width 位）"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; The scheduled task that starts Kelvane.exe when anyone of the Users group logs on, with the
; highest rights the user has, since Windows starts no program that asks for administrator
; rights from the Run key while UAC is on. No time limit (a task's default ends it after three
; days), on batteries too, normal priority, one copy. Its definition stays in the folder, so
; that schtasks /Create /XML can make the task again.
Function RegisterLogonTask
  ${WordReplace} "$INSTDIR\Kelvane.exe" "&" "&amp;" "+" $1
  FileOpen $0 "$INSTDIR\${TASK_XML}" w
  FileWriteWord $0 0xFEFF
  FileWriteUTF16LE $0 '<?xml version="1.0" encoding="UTF-16"?>$\r$\n\
<Task version="1.2" xmlns="http://schemas.microsoft.com/windows/2004/02/mit/task">$\r$\n\
  <RegistrationInfo>$\r$\n\
    <Description>Kelvane 机动车发票导出：登录时启动，以便自动导出。</Description>$\r$\n\
  </RegistrationInfo>$\r$\n\
  <Triggers>$\r$\n\
    <LogonTrigger>$\r$\n\
      <Enabled>true</Enabled>$\r$\n\
    </LogonTrigger>$\r$\n\
  </Triggers>$\r$\n\
  <Principals>$\r$\n\
    <Principal id="Users">$\r$\n\
      <GroupId>S-1-5-32-545</GroupId>$\r$\n\
      <RunLevel>HighestAvailable</RunLevel>$\r$\n\
    </Principal>$\r$\n\
  </Principals>$\r$\n\
  <Settings>$\r$\n\
    <MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy>$\r$\n\
    <DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>$\r$\n\
    <StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>$\r$\n\
    <ExecutionTimeLimit>PT0S</ExecutionTimeLimit>$\r$\n\
    <Priority>4</Priority>$\r$\n\
    <Enabled>true</Enabled>$\r$\n\
  </Settings>$\r$\n\
  <Actions Context="Users">$\r$\n\
    <Exec>$\r$\n\
      <Command>"$1"</Command>$\r$\n\
    </Exec>$\r$\n\
  </Actions>$\r$\n\
</Task>$\r$\n'
  FileClose $0
  nsExec::ExecToLog '"$SYSDIR\schtasks.exe" /Create /XML "$INSTDIR\${TASK_XML}" /TN ${TASK_NAME} /F'
  Pop $0
  ${If} $0 != 0
    !insertmacro KelvaneFailed "未能建立登录时启动 Kelvane 的计划任务“${TASK_NAME}”（schtasks.exe 退出码 $0），重新启动电脑后 Kelvane 不会自动运行。请以管理员身份再次运行安装程序，或在管理员命令行中运行：schtasks /Create /XML $\"$INSTDIR\${TASK_XML}$\" /TN ${TASK_NAME} /F"
  ${EndIf}
FunctionEnd

; Our stand-in device library with a demo disk, for demonstrations without a tax disk. It is
; never put over an skp.dll that is there: that one is the vendor's. Its digest, recorded here,
; lets the uninstaller tell it from a vendor's library put there since.
Section /o "演示税控盘（仅供演示，勿用于开票电脑）" SecDemo
  ${If} ${FileExists} "$INSTDIR\skp.dll"
    DetailPrint "已有 skp.dll，保留原文件，未安装演示用模拟税控盘。"
  ${Else}
    SetOutPath "$INSTDIR"
    ${If} $Width == 64
      !insertmacro KelvaneDemoFiles "${BINDIR64}"
    ${Else}
      !insertmacro KelvaneDemoFiles "${BINDIR32}"
    ${EndIf}
    nsExec::ExecToStack '"$INSTDIR\skp-demo.exe" --digest "$INSTDIR\skp.dll"'
    Pop $0
    Pop $1
    ${If} $0 == 0
      StrCpy $1 $1 64
      WriteRegStr HKLM "${UNINSTALL_KEY}" "DemoLibraryDigest" $1
    ${Else}
      !insertmacro KelvaneFailed "未能记录演示用 skp.dll 的摘要（skp-demo.exe 退出码 $0）：卸载时它不会被删除。"
    ${EndIf}
    nsExec::ExecToLog '"$INSTDIR\skp-demo.exe" --if-absent "$INSTDIR\skpdisk"'
    Pop $0
    ${If} $0 != 0
      !insertmacro KelvaneFailed "未能在 $INSTDIR\skpdisk 中写入演示税控盘的数据（skp-demo.exe 退出码 $0）。"
    ${EndIf}
  ${EndIf}
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  ; Two lines: what the box under the list shows.
  !insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} "Kelvane.exe、kelvane-cli.exe、Zentrik.dll；没有 Uplog.mdb 时创建空的上传日志；登录时启动 Kelvane。"
  !insertmacro MUI_DESCRIPTION_TEXT ${SecDemo} "模拟 skp.dll 与演示数据，导出的是演示发票。仅供演示，勿用于开票电脑；卸载时删除。"
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; The last page tells what failed, or whether the device library is there yet, and whether the
; upload log is an earlier exporter's Access database (its header names the engine at offset 4),
; which Kelvane takes over when it first starts; a silent install leaves what failed in FAILURE_LOG.
Section "-FinishText"
  StrCpy $R2 ""
  ClearErrors
  FileOpen $R3 "$INSTDIR\Uplog.mdb" r
  ${IfNot} ${Errors}
    FileSeek $R3 4
    FileRead $R3 $R4 15
    FileClose $R3
    ${If} $R4 == "Standard Jet DB"
    ${OrIf} $R4 == "Standard ACE DB"
      StrCpy $R2 "$\r$\n$\r$\n已有的上传日志 Uplog.mdb 是原导出程序的 Access 数据库：Kelvane 首次启动时会接管其中全部的导出记录，原文件保存为 Uplog.access.mdb，不会改动或删除。"
      ${If} $Width == 64
        StrCpy $R2 "$R2若 64 位的 Kelvane 提示找不到 Access 驱动程序，请改装 32 位的 Kelvane，或用 32 位的 kelvane-cli.exe import-log 导入。"
      ${EndIf}
      DetailPrint "Uplog.mdb 是 Access 数据库：Kelvane 首次启动时接管。"
    ${EndIf}
  ${EndIf}
  ${If} $Failures != ""
    StrCpy $FinishText "Kelvane 未能完整安装到 $INSTDIR：$\r$\n$\r$\n$Failures"
    !insertmacro KelvaneWriteFailureLog "$Failures"
  ${ElseIf} ${FileExists} "$INSTDIR\skp.dll"
    StrCpy $FinishText "$Width 位的 Kelvane 已安装到 $INSTDIR。$R2$\r$\n$\r$\n检查安装：在“开始”菜单打开“Kelvane 命令行”，运行 kelvane-cli.exe check。"
  ${Else}
    StrCpy $FinishText "$Width 位的 Kelvane 已安装到 $INSTDIR。$R2$\r$\n$\r$\n尚未找到税控盘厂商的设备库 skp.dll。请运行厂商的安装程序，或将厂商提供的 skp.dll 复制到 $INSTDIR，然后再启动 Kelvane；它的位数须与 Kelvane 相同，否则请再次运行本安装程序，选择它的位数。$\r$\n$\r$\n本安装程序不会覆盖或删除 skp.dll、set.ini 和 Uplog.mdb。"
    DetailPrint "尚未找到 skp.dll：请将税控盘厂商的 skp.dll 放入 $INSTDIR。"
  ${EndIf}
SectionEnd

Function .onInit
  !insertmacro KelvaneSetViews
  Delete "${FAILURE_LOG}"
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/DEMO" $R1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecDemo}
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/WIDTH=" $R1
  ${IfNot} ${Errors}
    ${If} $R1 != 32
    ${AndIf} $R1 != 64
      !insertmacro KelvaneRefused "参数 /WIDTH=$R1 无效：Kelvane 的位数只能是 /WIDTH=32 或 /WIDTH=64。"
    ${EndIf}
    StrCpy $ForcedWidth $R1
  ${EndIf}
  ${If} $ForcedWidth == 64
  ${AndIfNot} ${RunningX64}
    !insertmacro KelvaneRefused "这是 32 位的 Windows，无法安装 64 位的 Kelvane（/WIDTH=64）。请改用 /WIDTH=32。"
  ${EndIf}
  ; A silent install shows no page: its width is chosen here, for the folder of /D=.
  ${If} ${Silent}
    Call PreselectWidth
  ${EndIf}
FunctionEnd

Section "Uninstall"
  ; Only what the setup program put there and the exporters' lock; the vendor's device library,
  ; the settings and the upload log stay, and with them the folder.
  ; The demo: its skp.dll only while it is the very library installed (its digest is still the
  ; one recorded), so that a vendor's library copied over it stays; its disk's files in any case.
  ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "DemoLibraryDigest"
  ${If} $0 != ""
  ${AndIf} ${FileExists} "$INSTDIR\skp-demo.exe"
    nsExec::ExecToStack '"$INSTDIR\skp-demo.exe" --digest "$INSTDIR\skp.dll"'
    Pop $1
    Pop $2
    StrCpy $2 $2 64
    ${If} $1 == 0
    ${AndIf} $2 == $0
      Delete "$INSTDIR\skp.dll"
    ${EndIf}
    Delete "$INSTDIR\skpdisk\disk.ini"
    Delete "$INSTDIR\skpdisk\invoices.tsv"
    Delete "$INSTDIR\skpdisk\state.ini"
    RMDir "$INSTDIR\skpdisk"
  ${EndIf}
  nsExec::ExecToLog '"$SYSDIR\schtasks.exe" /Delete /TN ${TASK_NAME} /F'
  Pop $0
  Delete "$INSTDIR\Kelvane.exe"
  Delete "$INSTDIR\kelvane-cli.exe"
  Delete "$INSTDIR\Zentrik.dll"
  Delete "$INSTDIR\skp-demo.exe"
  Delete "$INSTDIR\${TASK_XML}"
  Delete "$INSTDIR\Uplog.mdb.lock"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  Delete "${STARTMENU}\*.lnk"
  RMDir "${STARTMENU}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ; The autostart value Kelvane.exe writes, in its width's view, would start a program that is gone.
  DeleteRegValue HKLM "${RUN_KEY}" "Kelvane"
  ${If} ${RunningX64}
    SetRegView 64
    DeleteRegValue HKLM "${RUN_KEY}" "Kelvane"
    SetRegView 32
  ${EndIf}
SectionEnd

Function un.onInit
  !insertmacro KelvaneSetViews
FunctionEnd
