#pragma once

#include "upgrade/check/qv_upgrade.h"

#include <atomic>
#include <string>

namespace qvupgrade {

// Live objects and server locks; the library may unload only when both are zero.
void ModuleAddRef();
void ModuleRelease();
bool ModuleInUse();

// The creatable class. No exception leaves a method.
class Upgrade final : public _Upgrade {
public:
    // A new object with one reference, or nullptr when memory runs out.
    static Upgrade* Create();

    HRESULT QueryInterface(const IID& iid, void** out) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT CheckUpdate(updtValue* result) override;
    HRESULT DownLoadUpgrade() override;
    HRESULT UpgradePath(BSTR* strPath) override;

private:
    Upgrade();
    ~Upgrade();
    // Steps 2 to 13 of the check; throws VbError for the error path.
    updtValue Check();
    // The error path of the check: message, window gone, log line. Returns the method's HRESULT.
    HRESULT CheckFailed(int number, const std::string& description);
    void Download();

    std::atomic<ULONG> refs_{1};
    std::string strRemoteFile;
};

} // namespace qvupgrade
