# The Windows installer: `cpack -G NSIS` in the Windows build folder. The programs go into bin/
# of the installation folder with the DLLs they need (Qt's, its plugins in the folders Qt looks for them
# beside the program, and mingw's runtime), a Start menu entry, the file types and an
# uninstaller. The Qt and the runtime folders come from scripts/windows.sh.
set(WAYSTATION_WINDOWS_QT "" CACHE PATH "The Qt for Windows the build links")
set(WAYSTATION_WINDOWS_RUNTIME "" CACHE STRING "Folders holding mingw's runtime DLLs")

# The icon, made from the PNGs of every size, in the program (Explorer shows it) and the installer.
find_program(CONVERT_PROGRAM convert REQUIRED)
set(WAYSTATION_ICON ${CMAKE_BINARY_DIR}/packaging/waystation.ico)
set(icon_sizes)
foreach(size 16 24 32 48 64 128 256)
  list(APPEND icon_sizes ${PROJECT_SOURCE_DIR}/data/icons/png/${size}.png)
endforeach()
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging)
execute_process(COMMAND ${CONVERT_PROGRAM} ${icon_sizes} ${WAYSTATION_ICON} COMMAND_ERROR_IS_FATAL ANY)
file(WRITE ${CMAKE_BINARY_DIR}/packaging/waystation.rc "1 ICON \"${WAYSTATION_ICON}\"\n")
target_sources(waystation PRIVATE ${CMAKE_BINARY_DIR}/packaging/waystation.rc)

# The programs are installed into bin/ with the rest; their DLLs go beside them.
set(bin ${CMAKE_INSTALL_BINDIR})
foreach(module Core Gui Widgets Sql)
  install(FILES ${WAYSTATION_WINDOWS_QT}/bin/Qt6${module}.dll DESTINATION ${bin})
endforeach()
foreach(plugin platforms/qwindows platforms/qoffscreen sqldrivers/qsqlite styles/qwindowsvistastyle
               imageformats/qico)
  get_filename_component(folder ${plugin} DIRECTORY)
  install(FILES ${WAYSTATION_WINDOWS_QT}/plugins/${plugin}.dll DESTINATION ${bin}/${folder})
endforeach()
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  find_file(runtime_${dll} ${dll} PATHS ${WAYSTATION_WINDOWS_RUNTIME} NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
  install(FILES ${runtime_${dll}} DESTINATION ${bin})
endforeach()
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION . RENAME copyright.txt)

set(CPACK_PACKAGE_NAME Waystation)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Waystation developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor and librarian for the A-Station and K-Station synthesizers")
set(CPACK_PACKAGE_INSTALL_DIRECTORY Waystation)
set(CPACK_PACKAGE_FILE_NAME waystation-${PROJECT_VERSION}-win64)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_LIST_DIR}/copyright)
set(CPACK_PACKAGE_EXECUTABLES waystation Waystation)
set(CPACK_NSIS_INSTALLED_ICON_NAME [=[bin\waystation.exe]=])
set(CPACK_NSIS_DISPLAY_NAME Waystation)
set(CPACK_NSIS_PACKAGE_NAME Waystation)
set(CPACK_NSIS_MUI_ICON ${WAYSTATION_ICON})
set(CPACK_NSIS_MUI_UNIICON ${WAYSTATION_ICON})
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
# A 64-bit installer for a 64-bit program: it installs into "Program Files", and needs no 32-bit
# Windows (nor a 32-bit Wine) to run.
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_EXECUTABLES_DIRECTORY bin)
# The file types open in Waystation, each a type of its own, and go again with the uninstall.
set(file_types "asa:Waystation.Library:Waystation library" "vxp:Waystation.Program:Waystation program"
               "syx:Waystation.SysEx:MIDI System Exclusive file")
set(register "")
set(unregister "")
foreach(type ${file_types})
  string(REPLACE ":" ";" parts "${type}")
  list(GET parts 0 extension)
  list(GET parts 1 progid)
  list(GET parts 2 description)
  # NSIS's own words, quoted with ' and with $\" for a double quote (CPack passes a plain one on
  # badly); a backslash alone is no escape there.
  string(CONFIGURE [=[
WriteRegStr HKCR '.@extension@' '' '@progid@'
WriteRegStr HKCR '@progid@' '' '@description@'
WriteRegStr HKCR '@progid@\DefaultIcon' '' '$INSTDIR\bin\waystation.exe,0'
WriteRegStr HKCR '@progid@\shell\open\command' '' '$\"$INSTDIR\bin\waystation.exe$\" $\"%1$\"'
]=] commands @ONLY)
  string(APPEND register "${commands}")
  string(CONFIGURE [=[
DeleteRegKey HKCR '@progid@'
ReadRegStr $0 HKCR '.@extension@' ''
StrCmp $0 '@progid@' 0 +2
DeleteRegKey HKCR '.@extension@'
]=] commands @ONLY)
  string(APPEND unregister "${commands}")
endforeach()
set(CPACK_NSIS_EXTRA_INSTALL_COMMANDS "${register}System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'")
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS "${unregister}System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'")
set(CPACK_GENERATOR NSIS)
include(CPack)
