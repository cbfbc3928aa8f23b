#pragma once

// The public surface of libqvUpgrade.so: the class Upgrade with its interface _Upgrade. A host creates the
// object by ProgID through the COM-style runtime; this header is all it needs.

#include "platform/com/com.h"

#include <cstdint>

// {61E5FA03-0220-482F-B750-B39D9033C1AA}
constexpr CLSID CLSID_Upgrade = {
    0x61E5FA03, 0x0220, 0x482F, {0xB7, 0x50, 0xB3, 0x9D, 0x90, 0x33, 0xC1, 0xAA}};
// {41C955BD-7499-4AB6-9355-916BE99AA486}
constexpr IID IID__Upgrade = {0x41C955BD, 0x7499, 0x4AB6, {0x93, 0x55, 0x91, 0x6B, 0xE9, 0x9A, 0xA4, 0x86}};
// {587B06DE-D03E-4283-8C16-62C50D7C54F5}
constexpr GUID LIBID_qvUpgrade = {
    0x587B06DE, 0xD03E, 0x4283, {0x8C, 0x16, 0x62, 0xC5, 0x0D, 0x7C, 0x54, 0xF5}};
// {E6851707-9BA7-49FC-93D4-E56159127C61}
constexpr GUID GUID_updtValue = {
    0xE6851707, 0x9BA7, 0x49FC, {0x93, 0xD4, 0xE5, 0x61, 0x59, 0x12, 0x7C, 0x61}};

inline constexpr const char* kUpgradeProgId = "qvUpgrade.Upgrade.1";
inline constexpr const char* kUpgradeVersionIndependentProgId = "qvUpgrade.Upgrade";

// The answer of CheckUpdate.
enum updtValue : std::int32_t {
    updtNoInetConnection = 1,
    updtNeedsUpgrade = 2,
    updtProductUptoDate = 3,
    updtError = 4,
};

// Methods in slot order (3 to 5). The object belongs to the thread that created it.
struct _Upgrade : IUnknown {
    // Whether the installed product needs an upgrade. Every failure of the check is the answer updtError;
    // the call itself fails only when the log of that failure cannot be written.
    virtual HRESULT CheckUpdate(updtValue* result) = 0;
    // Fetches the package named by the last check that answered updtNeedsUpgrade into "upgrade.zip" of the
    // upgrade folder. A failed transfer is logged, not returned; the call fails when the old package cannot
    // be deleted or the log cannot be written.
    virtual HRESULT DownLoadUpgrade() = 0;
    // Sets the upgrade folder of this thread to *strPath, unchecked.
    virtual HRESULT UpgradePath(BSTR* strPath) = 0;

protected:
    ~_Upgrade() = default;
};
