# Builds Vantorel and its NSIS installer on a Windows machine (see docs/windows.md).
# Needs: Qt 6 for MSVC with the Charts module, CMake >= 3.25, NSIS, and from vcpkg: qtkeychain-qt6,
# libsodium, curl[ssl], libmariadb, libzip, mosquitto.
#   powershell -File scripts\build-windows.ps1 -QtDir C:\Qt\6.5.3\msvc2019_64 -Vcpkg C:\vcpkg
param(
    [Parameter(Mandatory = $true)][string]$QtDir,
    [Parameter(Mandatory = $true)][string]$Vcpkg,
    [string]$Build = "build-windows"
)
$ErrorActionPreference = "Stop"
$root = Split-Path -Parent $PSScriptRoot

# windeployqt runs when the installer's files are gathered: it puts the Qt libraries and the
# plugins loaded at run time (the MySQL driver, the Windows platform plugin) beside vantorel.exe.
# vcpkg's own libraries (libsodium, curl, MariaDB Connector/C, libzip, QtKeychain) are copied by vcpkg.
cmake -S $root -B $Build -DCMAKE_BUILD_TYPE=Release `
    -DCMAKE_PREFIX_PATH="$QtDir" `
    -DCMAKE_TOOLCHAIN_FILE="$Vcpkg\scripts\buildsystems\vcpkg.cmake" `
    -DX_VCPKG_APPLOCAL_DEPS_INSTALL=ON `
    -DWINDEPLOYQT="$QtDir\bin\windeployqt.exe"
if ($LASTEXITCODE -ne 0) { exit $LASTEXITCODE }
cmake --build $Build --config Release --target vantorel
if ($LASTEXITCODE -ne 0) { exit $LASTEXITCODE }

Push-Location $Build
cpack -G NSIS -C Release
$code = $LASTEXITCODE
Pop-Location
exit $code
