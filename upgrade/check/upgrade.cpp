/*
 * Implements the COM-style object that checks for an upgrade and downloads its package. The check
 * reads the local description, fetches the site's catalogue and compares versions; when an upgrade
 * is needed it keeps the remote file's name in the object and the site address in a thread-wide
 * value. The download depends on both, so such a check has to come first, on the same thread.
 * Exceptions of the inner steps are turned into an HRESULT or an answer before they reach the
 * host.
 */
#include "upgrade/check/upgrade.h"

#include "platform/com/bstr.h"
#include "platform/forms/services.h"
#include "platform/text/vb_values.h"
#include "upgrade/check/frm_upgrade.h"
#include "upgrade/check/mod_general.h"
#include "upgrade/check/upgrade_xml.h"

#include <new>
#include <optional>

namespace qvupgrade {

namespace vb = veltro::vb;
namespace vf = veltro::forms;

namespace {

// An object counts here once, from constructor to destructor, however many references it has.
std::atomic<long> gModuleCount{0};

// Runs `body`, turning what it throws into the method's HRESULT.
template <class Body> HRESULT Guarded(Body body) {
    try {
        body();
        return S_OK;
    } catch (const vb::VbError& e) {
        return ErrorResult(e.number());
    } catch (const std::bad_alloc&) {
        // Caught before std::exception, its base, or a lack of memory would come out as E_FAIL.
        return E_OUTOFMEMORY;
    } catch (const std::exception&) {
        return E_FAIL;
    }
}

} // namespace

void ModuleAddRef() {
    ++gModuleCount;
}
void ModuleRelease() {
    --gModuleCount;
}
bool ModuleInUse() {
    return gModuleCount.load() != 0;
}

Upgrade* Upgrade::Create() {
    return new (std::nothrow) Upgrade();
}

Upgrade::Upgrade() {
    ModuleAddRef();
}
Upgrade::~Upgrade() {
    ModuleRelease();
}

// Both interfaces get the same pointer, with a reference added that the caller must release; an
// unknown one sets *out to null.
HRESULT Upgrade::QueryInterface(const IID& iid, void** out) {
    if (!out) {
        return E_POINTER;
    }
    if (iid == IID_IUnknown || iid == IID__Upgrade) {
        *out = static_cast<_Upgrade*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG Upgrade::AddRef() {
    return ++refs_;
}

ULONG Upgrade::Release() {
    // The count is copied because refs_ is gone after the delete.
    const ULONG left = --refs_;
    if (left == 0) {
        delete this;
    }
    return left;
}

HRESULT Upgrade::UpgradePath(BSTR* strPath) {
    if (!strPath) {
        return E_POINTER;
    }
    // The conversion comes before the assignment, so if it throws the folder stays as it was.
    return Guarded([&] { strUpgradeFolder = veltro::com::BstrToUtf8(*strPath); });
}

HRESULT Upgrade::CheckUpdate(updtValue* result) {
    if (!result) {
        return E_POINTER;
    }
    // Answered before the check starts: no file is touched and nothing is logged.
    if (!IsInternetConnected()) {
        *result = updtNoInetConnection;
        return S_OK;
    }
    // The answer and the HRESULT are separate: a failed check still returns S_OK with updtError
    // when CheckFailed gets through its steps.
    try {
        *result = Check();
        return S_OK;
    } catch (const vb::VbError& e) {
        *result = updtError;
        return CheckFailed(e.number(), e.description());
    } catch (const std::bad_alloc&) {
        *result = updtError;
        return CheckFailed(vb::kOutOfMemory, vb::ErrorDescription(vb::kOutOfMemory));
    } catch (const std::exception& e) {
        *result = updtError;
        return CheckFailed(vb::kInternalError, e.what());
    }
}

updtValue Upgrade::Check() {
    EnsureUpgradeFolder();
    const std::string descriptionFile = UpgradeFile("\\upgrade.xml");
    if (!FileExists(descriptionFile)) {
        // The check goes on after this line: the document stays empty, ReadDescription throws
        // error 91, and CheckUpdate answers updtError.
        WriteUpgradeLog("Upgrade.xml not found.");
    }
    pugi::xml_document doc;
    LoadXmlFile(doc, descriptionFile);
    const std::string oldCatalogue = UpgradeFile("\\qvUpgrades.xml");
    if (FileExists(oldCatalogue)) {
        DeleteFile(oldCatalogue);
    }
    // The description holds copies of its strings, so doc can be reused for the catalogue below.
    const Description d = ReadDescription(doc, [](const std::string& site) { strSiteAddress = site; });

    LoadXml(doc, FetchText(CatalogueUrl(d.siteAddress, d.catalogueName)));
    const pugi::xml_node version = FindVersionEntry(doc, d.application, d.region);
    // This answer is returned, not thrown, so no message box or log line comes with it.
    if (!version) {
        return updtError;
    }
    const std::string newest = AttributeAt(version, 0);
    // Equal versions count as up to date: installed "2.5" against "2.5" stops here, against "3" it
    // goes on.
    if (ReadVersion(d.installedVersion) >= ReadVersion(newest)) {
        return updtProductUptoDate;
    }
    const pugi::xml_node download = FindDownloadEntry(version);
    if (!download) {
        return updtError;
    }
    // Copied, since doc ends with this method. Checks that end earlier leave the previous name in
    // place.
    strRemoteFile = AttributeAt(download, 1);
    return updtNeedsUpgrade;
}

HRESULT Upgrade::CheckFailed(int number, const std::string& description) {
    return Guarded([&] {
        ShowMessage("Error occurred in CheckUpdate function.\r\n" + description + "(" +
                        std::to_string(number) + ")",
                    vf::vbCritical);
        if (HasWindows()) {
            auto& window = vf::forms::get<frmUpgrade>();
            window.Inet1.Cancel();
            window.Unload();
        }
        // Comes after the message, so when the log cannot be written the user has already seen the
        // error.
        WriteUpgradeLog(description);
        PumpEvents();
    });
}

HRESULT Upgrade::DownLoadUpgrade() {
    return Guarded([&] { Download(); });
}

void Upgrade::Download() {
    // Without a folder the package and the log would land at the root of the file system.
    EnsureUpgradeFolder();
    // With a window its own transfer control is used; otherwise a local one, whose handler is set
    // below and which lives until this method returns.
    frmUpgrade* window = HasWindows() ? &vf::forms::get<frmUpgrade>() : nullptr;
    InternetTransfer windowless;
    InternetTransfer& inet = window ? window->Inet1 : windowless;
    if (!window) {
        inet.StateChanged = [&inet](int State) { TransferStateChanged(State, inet); };
    }
    // The window stays alive while the events run, whatever they do to it.
    std::optional<vf::Form::EventScope> keep;
    if (window) {
        keep.emplace(*window);
    }
    inet.RequestTimeout = 15;
    inet.RemoteHost = HostOf(strSiteAddress);
    inet.RemotePort = FtpPort();
    if (window) {
        window->lblMessage.setCaption(QStringLiteral("Downloading upgrade.zip ..."));
        window->Show(vf::vbModeless);
        window->lblMessage.Refresh();
    }
    const std::string package = UpgradeFile("\\upgrade.zip");
    // The old package goes even when no remote file is known, so the return below leaves no
    // upgrade.zip behind.
    if (FileExists(package)) {
        DeleteFile(package);
    }
    if (strRemoteFile.empty()) {
        WriteUpgradeLog(
            "Error accessing the ftp site: no upgrade package is known; check for an update first");
        return;
    }
    inet.Execute(strRemoteFile, package);
    // Ends at once when Execute could not create the file, and also when an event run by
    // PumpEvents cancels the transfer.
    while (inet.StillExecuting()) {
        PumpEvents();
    }
}

} // namespace qvupgrade
