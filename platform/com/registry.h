#pragma once

#include "platform/com/com.h"

#include <optional>
#include <string>
#include <string_view>

// The registration store of the COM-style runtime and object creation. The store is an INI file: its path is
// $VELTRO_COM_REGISTRY, else $XDG_CONFIG_HOME/veltro/registry.ini, else ~/.config/veltro/registry.ini.
// Sections: "ProgID:<progid>" (CLSID, CurVer), "CLSID:<{clsid}>" (Description, ProgID,
// VersionIndependentProgID, InprocServer32, ThreadingModel, TypeLib), "Interface:<{iid}>" (Name, HelpString, TypeLib)
// and "TypeLib:<{libid}>" (Version, Locale, HelpString, Path).
namespace veltro::com {

std::string RegistryPath();

struct ClassRegistration {
    CLSID clsid{};
    std::string description;
    std::string progId;                   // "Library.Class.1"
    std::string versionIndependentProgId; // "Library.Class", with CurVer naming progId
    std::string libraryPath;              // the server library, InprocServer32
    std::string threadingModel;
    std::optional<GUID> typeLib;
};

struct TypeLibRegistration {
    GUID libid{};
    std::string version; // "1.0"
    std::string locale;  // "0x409"
    std::string helpString;
    std::string path;
};

// Each returns S_OK, or SELFREG_E_CLASS when the store cannot be written.
HRESULT RegisterClass(const ClassRegistration& reg);
HRESULT UnregisterClass(const CLSID& clsid);
HRESULT RegisterInterface(const IID& iid, std::string_view name, std::string_view helpString,
                          const std::optional<GUID>& typeLib);
HRESULT UnregisterInterface(const IID& iid);
HRESULT RegisterTypeLib(const TypeLibRegistration& reg);
HRESULT UnregisterTypeLib(const GUID& libid);

// The class of a ProgID, following CurVer of a version-independent ProgID. Nothing when not registered.
std::optional<CLSID> ClassIdFromProgId(std::string_view progId);
// The registered server library of a class, or "".
std::string ServerLibraryOf(const CLSID& clsid);

// Creates an object of a registered class: loads its library, asks DllGetClassObject for the class factory,
// creates the object and queries `iid`. REGDB_E_CLASSNOTREG when the class is not registered,
// CLASS_E_CLASSNOTAVAILABLE when its library cannot be loaded or has no DllGetClassObject.
HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, const IID& iid, void** out);
// The same by ProgID, or by a CLSID in "{...}" form.
HRESULT CreateObject(std::string_view progIdOrClsid, const IID& iid, void** out);

// The path of the shared library (or program) that holds `address`; a server uses it to register itself.
std::string ModulePathOf(const void* address);

} // namespace veltro::com
