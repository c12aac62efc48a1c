; Kelvane's setup program for one width of Windows, built on Linux with makensis:
;   makensis -INPUTCHARSET UTF8 -DARCH=x86|x64 -DBINDIR=... -DOUTFILE=... -DVERSION=... kelvane.nsi
; It installs the programs of BINDIR (Kelvane.exe when the build has it, kelvane-cli.exe,
; Zentrik.dll; stripped) into Program Files\Kelvane and makes the empty upload log where there
; is none. The workstation's own files, skp.dll (the vendor's device library), set.ini and
; Uplog.mdb, are never overwritten and never removed, also not by the uninstaller. The demo
; component's files go with the uninstaller: its skp.dll only while it is the very library the
; setup program installed (the digest recorded at the install), never a vendor's.
; Silent: Kelvane-Setup-x64.exe /S [/DEMO] [/D=DIR]; /DEMO selects the demo component.
; A step that fails (the upload log, the demo disk) ends the setup program with exit status 2
; and says why: in a message box, or in a silent install in %TEMP%\Kelvane-Setup.log (UTF-16).
Unicode true
ManifestDPIAware true
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include Sections.nsh
!include x64.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kelvane"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define STARTMENU "$SMPROGRAMS\Kelvane"
!define FAILURE_LOG "$TEMP\Kelvane-Setup.log"

Name "Kelvane"
Caption "Kelvane ${VERSION} 安装程序（${ARCH}）"
BrandingText "Kelvane ${VERSION}"
OutFile "${OUTFILE}"
!if "${ARCH}" == "x64"
  InstallDir "$PROGRAMFILES64\Kelvane"
!else
  InstallDir "$PROGRAMFILES\Kelvane"
!endif
ShowInstDetails show
ShowUninstDetails show

Var FinishText
Var Failures

!define MUI_ABORTWARNING
; The description under the list, so that the list is wide enough for every component's name.
!define MUI_COMPONENTSPAGE_SMALLDESC
!define MUI_FINISHPAGE_TITLE "Kelvane 安装完成"
!define MUI_FINISHPAGE_TEXT "$FinishText"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"

; Both widths use the registry view of their own programs, so that the uninstall entry and the
; program's autostart value lie where a program of this width reads and writes them.
; A step that failed: the technician is told at once (not in a silent install), and the setup
; program ends with exit status 2 and the reason in FAILURE_LOG.
!macro KelvaneFailed TEXT
  DetailPrint "${TEXT}"
  StrCpy $Failures "$Failures${TEXT}$\r$\n"
  MessageBox MB_OK|MB_ICONSTOP "${TEXT}" /SD IDOK
  SetErrorLevel 2
!macroend

!macro KelvaneSetViews
  SetShellVarContext all
  !if "${ARCH}" == "x64"
    SetRegView 64
  !endif
!macroend

Section "Kelvane 程序" SecProgram
  SectionIn RO
  SetOutPath "$INSTDIR"
  !if /FileExists "${BINDIR}/Kelvane.exe"
    File "${BINDIR}/Kelvane.exe"
  !endif
  File "${BINDIR}/kelvane-cli.exe"
  File "${BINDIR}/Zentrik.dll"

  ; The program never makes its upload log; kelvane-cli.exe init makes an empty one and
  ; leaves one that is there alone. It also leaves a set.ini that is there (the disks'
  ; passwords) to the administrators and SYSTEM only, as every write of the program does.
  nsExec::ExecToLog '"$INSTDIR\kelvane-cli.exe" init'
  Pop $0
  ${If} $0 != 0
    !insertmacro KelvaneFailed "未能在 $INSTDIR 中创建上传日志 Uplog.mdb，或未能将 set.ini 设为仅管理员可读写（kelvane-cli.exe init 失败，退出码 $0）。请在“Kelvane 命令行”中以管理员身份运行 kelvane-cli.exe init，按它所说的原因处理。"
  ${EndIf}

  WriteUninstaller "$INSTDIR\Uninstall.exe"
  CreateDirectory "${STARTMENU}"
  !if /FileExists "${BINDIR}/Kelvane.exe"
    CreateShortcut "${STARTMENU}\Kelvane 机动车发票导出.lnk" "$INSTDIR\Kelvane.exe"
  !endif
  ; A console in the program directory, where a technician checks the installation.
  CreateShortcut "${STARTMENU}\Kelvane 命令行.lnk" "$SYSDIR\cmd.exe" \
    '/k cd /d "$INSTDIR" && kelvane-cli.exe --help' "$SYSDIR\cmd.exe"
  CreateShortcut "${STARTMENU}\卸载 Kelvane.lnk" "$INSTDIR\Uninstall.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Kelvane 机动车发票导出（${ARCH}）"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Our stand-in device library with a demo disk, for demonstrations without a tax disk. It is
; never put over an skp.dll that is there: that one is the vendor's. Its digest, recorded here,
; lets the uninstaller tell it from a vendor's library put there since.
Section /o "演示税控盘（仅供演示，勿用于开票电脑）" SecDemo
  ${If} ${FileExists} "$INSTDIR\skp.dll"
    DetailPrint "已有 skp.dll，保留原文件，未安装演示用模拟税控盘。"
  ${Else}
    SetOutPath "$INSTDIR"
    File "${BINDIR}/skp.dll"
    File "${BINDIR}/skp-demo.exe"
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
  !insertmacro MUI_DESCRIPTION_TEXT ${SecProgram} "Kelvane.exe、kelvane-cli.exe、Zentrik.dll；没有 Uplog.mdb 时创建空的上传日志。"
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
      !if "${ARCH}" == "x64"
        StrCpy $R2 "$R2若 64 位的 Kelvane 提示找不到 Access 驱动程序，请改装 32 位的 Kelvane，或用 32 位的 kelvane-cli.exe import-log 导入。"
      !endif
      DetailPrint "Uplog.mdb 是 Access 数据库：Kelvane 首次启动时接管。"
    ${EndIf}
  ${EndIf}
  ${If} $Failures != ""
    StrCpy $FinishText "Kelvane 未能完整安装到 $INSTDIR：$\r$\n$\r$\n$Failures"
    FileOpen $0 "${FAILURE_LOG}" w
    FileWriteWord $0 0xFEFF
    FileWriteUTF16LE $0 "$Failures"
    FileClose $0
  ${ElseIf} ${FileExists} "$INSTDIR\skp.dll"
    StrCpy $FinishText "Kelvane 已安装到 $INSTDIR。$R2$\r$\n$\r$\n检查安装：在“开始”菜单打开“Kelvane 命令行”，运行 kelvane-cli.exe log。"
  ${Else}
    StrCpy $FinishText "Kelvane 已安装到 $INSTDIR。$R2$\r$\n$\r$\n尚未找到税控盘厂商的设备库 skp.dll。请运行厂商的安装程序，或将厂商提供的 skp.dll 复制到 $INSTDIR，然后再启动 Kelvane。$\r$\n$\r$\n本安装程序不会覆盖或删除 skp.dll、set.ini 和 Uplog.mdb。"
    DetailPrint "尚未找到 skp.dll：请将税控盘厂商的 skp.dll 放入 $INSTDIR。"
  ${EndIf}
SectionEnd

Function .onInit
  !if "${ARCH}" == "x64"
    ${IfNot} ${RunningX64}
      MessageBox MB_OK|MB_ICONSTOP "此安装程序用于 64 位 Windows。请使用 Kelvane-Setup-x86.exe。" /SD IDOK
      Abort
    ${EndIf}
  !endif
  !insertmacro KelvaneSetViews
  Delete "${FAILURE_LOG}"
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/DEMO" $R1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${SecDemo}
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
  Delete "$INSTDIR\Kelvane.exe"
  Delete "$INSTDIR\kelvane-cli.exe"
  Delete "$INSTDIR\Zentrik.dll"
  Delete "$INSTDIR\skp-demo.exe"
  Delete "$INSTDIR\Uplog.mdb.lock"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  Delete "${STARTMENU}\*.lnk"
  RMDir "${STARTMENU}"
  ; The autostart value Kelvane.exe writes would start a program that is gone.
  DeleteRegValue HKLM "${RUN_KEY}" "Kelvane"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd

Function un.onInit
  !insertmacro KelvaneSetViews
FunctionEnd
