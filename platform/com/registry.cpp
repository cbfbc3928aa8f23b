/*
 * Keeps the registration of classes, interfaces and type libraries in an INI file and creates
 * objects from it. A server library writes its entries through the Register functions; a client's
 * ProgID is later resolved to a CLSID, the CLSID to a library path, and the library is loaded and
 * asked for its class factory. The file's path is worked out anew for each access, so the
 * environment decides which store is used. Loaded library handles are the only state kept in the
 * process.
 */
#include "platform/com/registry.h"

#include "platform/ini/profile.h"

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <mutex>
#include <unordered_map>

namespace veltro::com {

namespace {

constexpr std::uint32_t kValueSize = 4096;

// A missing entry reads as "", the same as an empty value, and callers treat both as not
// registered.
std::string Read(const std::string& section, const char* key) {
    return ini::GetProfileString(section, key, "", kValueSize, RegistryPath());
}

bool Write(const std::string& section, const char* key, const std::string& value) {
    std::string path = RegistryPath();
    std::error_code ec;
    // The first registration may find no directory yet. The error code is dropped because a
    // directory that could not be made shows up as a failed write below.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    return ini::WritePrivateProfileString(section.c_str(), key, value.c_str(), path);
}

bool DeleteSection(const std::string& section) {
    return ini::WritePrivateProfileString(section.c_str(), nullptr, nullptr, RegistryPath());
}

std::string ClassSection(const CLSID& clsid) { return "CLSID:" + FormatGuid(clsid); }

} // namespace

// An empty VELTRO_COM_REGISTRY or XDG_CONFIG_HOME counts as unset. Without HOME the path starts at
// the current directory.
std::string RegistryPath() {
    if (const char* p = std::getenv("VELTRO_COM_REGISTRY"); p && *p) {
        return p;
    }
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) {
        return std::string(x) + "/veltro/registry.ini";
    }
    const char* home = std::getenv("HOME");
    return std::string(home ? home : ".") + "/.config/veltro/registry.ini";
}

// Writing stops at the first failure, and entries written before it stay in the store.
HRESULT RegisterClass(const ClassRegistration& reg) {
    std::string cls = ClassSection(reg.clsid);
    std::string clsid = FormatGuid(reg.clsid);
    bool ok = Write(cls, "Description", reg.description) && Write(cls, "ProgID", reg.progId) &&
              Write(cls, "VersionIndependentProgID", reg.versionIndependentProgId) &&
              Write(cls, "InprocServer32", reg.libraryPath) && Write(cls, "ThreadingModel", reg.threadingModel);
    if (ok && reg.typeLib) {
        ok = Write(cls, "TypeLib", FormatGuid(*reg.typeLib));
    }
    if (ok && !reg.progId.empty()) {
        ok = Write("ProgID:" + reg.progId, "CLSID", clsid) && Write("ProgID:" + reg.progId, "Description", reg.description);
    }
    if (ok && !reg.versionIndependentProgId.empty()) {
        std::string vi = "ProgID:" + reg.versionIndependentProgId;
        // CurVer leads ClassIdFromProgId on to the versioned ProgID; the CLSID written beside it
        // serves when that one does not resolve.
        ok = Write(vi, "CLSID", clsid) && Write(vi, "CurVer", reg.progId) && Write(vi, "Description", reg.description);
    }
    return ok ? S_OK : SELFREG_E_CLASS;
}

HRESULT UnregisterClass(const CLSID& clsid) {
    std::string cls = ClassSection(clsid);
    // Both ProgIDs are read before the class section goes, since their section names are found
    // through it.
    std::string progId = Read(cls, "ProgID");
    std::string vi = Read(cls, "VersionIndependentProgID");
    bool ok = true;
    if (!progId.empty()) {
        // The deletion stands before "&& ok" so that it is tried even after an earlier one failed.
        ok = DeleteSection("ProgID:" + progId) && ok;
    }
    if (!vi.empty()) {
        ok = DeleteSection("ProgID:" + vi) && ok;
    }
    ok = DeleteSection(cls) && ok;
    return ok ? S_OK : SELFREG_E_CLASS;
}

HRESULT RegisterInterface(const IID& iid, std::string_view name, std::string_view helpString,
                          const std::optional<GUID>& typeLib) {
    std::string section = "Interface:" + FormatGuid(iid);
    bool ok = Write(section, "Name", std::string(name)) && Write(section, "HelpString", std::string(helpString));
    if (ok && typeLib) {
        ok = Write(section, "TypeLib", FormatGuid(*typeLib));
    }
    return ok ? S_OK : SELFREG_E_CLASS;
}

HRESULT UnregisterInterface(const IID& iid) {
    return DeleteSection("Interface:" + FormatGuid(iid)) ? S_OK : SELFREG_E_CLASS;
}

HRESULT RegisterTypeLib(const TypeLibRegistration& reg) {
    std::string section = "TypeLib:" + FormatGuid(reg.libid);
    bool ok = Write(section, "Version", reg.version) && Write(section, "Locale", reg.locale) &&
              Write(section, "HelpString", reg.helpString) && Write(section, "Path", reg.path);
    return ok ? S_OK : SELFREG_E_CLASS;
}

HRESULT UnregisterTypeLib(const GUID& libid) {
    return DeleteSection("TypeLib:" + FormatGuid(libid)) ? S_OK : SELFREG_E_CLASS;
}

std::optional<CLSID> ClassIdFromProgId(std::string_view progId) {
    std::string section = "ProgID:" + std::string(progId);
    std::string curVer = Read(section, "CurVer");
    // "Library.Class" with CurVer "Library.Class.1" continues there. An entry that names itself as
    // its current version goes straight to its own CLSID instead of recursing.
    if (!curVer.empty() && curVer != progId) {
        if (auto viaCurVer = ClassIdFromProgId(curVer)) {
            return viaCurVer;
        }
    }
    return ParseGuid(Read(section, "CLSID"));
}

std::string ServerLibraryOf(const CLSID& clsid) { return Read(ClassSection(clsid), "InprocServer32"); }

HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, const IID& iid, void** out) {
    if (!out) {
        return E_POINTER;
    }
    *out = nullptr;
    std::string library = ServerLibraryOf(clsid);
    if (library.empty()) {
        return REGDB_E_CLASSNOTREG;
    }
    // Libraries stay loaded for the life of the process, as an in-process server does in practice.
    static std::mutex mutex;
    static std::unordered_map<std::string, void*> loaded;
    void* handle = nullptr;
    {
        // The lock covers both the search and the load, so two threads asking for one library
        // share a single entry. A failed load is not recorded, and the next call tries again.
        std::lock_guard<std::mutex> lock(mutex);
        auto it = loaded.find(library);
        if (it != loaded.end()) {
            handle = it->second;
        } else {
            // RTLD_NOW makes unresolved symbols fail here and not in a later call; RTLD_LOCAL
            // keeps the entry points of the libraries, which share their names, apart.
            handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!handle) {
                return CLASS_E_CLASSNOTAVAILABLE;
            }
            loaded.emplace(library, handle);
        }
    }
    auto getClassObject = reinterpret_cast<DllGetClassObjectFn>(::dlsym(handle, "DllGetClassObject"));
    if (!getClassObject) {
        return CLASS_E_CLASSNOTAVAILABLE;
    }
    IClassFactory* factory = nullptr;
    HRESULT hr = getClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(hr)) {
        return hr;
    }
    hr = factory->CreateInstance(outer, iid, out);
    // The factory reference is dropped whether or not creation succeeded; the new object lives by
    // the reference handed out through `out`.
    factory->Release();
    return hr;
}

HRESULT CreateObject(std::string_view progIdOrClsid, const IID& iid, void** out) {
    // A leading brace selects the CLSID form, so a CLSID without braces is looked up as a ProgID.
    std::optional<CLSID> clsid =
        progIdOrClsid.starts_with("{") ? ParseGuid(progIdOrClsid) : ClassIdFromProgId(progIdOrClsid);
    if (!clsid) {
        if (out) {
            *out = nullptr;
        }
        return REGDB_E_CLASSNOTREG;
    }
    return CoCreateInstance(*clsid, nullptr, iid, out);
}

std::string ModulePathOf(const void* address) {
    Dl_info info{};
    if (::dladdr(address, &info) == 0 || !info.dli_fname) {
        return {};
    }
    std::error_code ec;
    auto canonical = std::filesystem::canonical(info.dli_fname, ec);
    // If the path cannot be resolved, the loader's own name for the file is returned.
    return ec ? std::string(info.dli_fname) : canonical.string();
}

} // namespace veltro::com
