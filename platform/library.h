#pragma once
#include <string>

// Shared libraries loaded at run time by a Windows library name: "name.dll" is the project's own
// "libname.so", searched in $VYX_LIBDIR, the program's folder and the system's default path.
namespace plat::library {

using Handle = void*;
using Lookup = void* (*)(const char* exportName);

// The host file name for a Windows library name: folder stripped, lower case, ".dll" dropped,
// "lib<name>.so".
std::string hostLibraryName(const std::string& windowsName);

// Libraries linked into the program answer before any file is searched.
void registerBuiltin(const std::string& windowsName, Lookup lookup);
void unregisterBuiltin(const std::string& windowsName);

// A library linked into the program under this name, or null.
Handle openBuiltin(const std::string& windowsName);
// Loads exactly the file at an absolute host path; null for a relative path, which the system
// would search for.
Handle openFile(const std::string& hostPath);
// A built-in library, else the first file found in $VYX_LIBDIR, the program's folder and the
// system's default path.
Handle open(const std::string& windowsName);
void* symbol(Handle library, const char* exportName);
void close(Handle library);

}  // namespace plat::library
