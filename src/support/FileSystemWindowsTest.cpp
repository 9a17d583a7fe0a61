// What the Windows file layer's tests need of Windows itself.
#include <windows.h>
// After windows.h, which it needs.
#include <aclapi.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace skelvane::testing {

// Everyone may change the folder's names, as in a folder shared with the world.
void OpenToEveryone(const std::string& dir) {
  EXPLICIT_ACCESS_W everyone = {};
  BuildExplicitAccessWithNameW(&everyone, const_cast<wchar_t*>(L"Everyone"), GENERIC_ALL,
                               GRANT_ACCESS, NO_INHERITANCE);
  PACL open_access = nullptr;
  ASSERT_EQ(SetEntriesInAclW(1, &everyone, nullptr, &open_access), ERROR_SUCCESS);
  std::wstring wide = std::filesystem::path(dir).wstring();
  EXPECT_EQ(SetNamedSecurityInfoW(wide.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                  nullptr, open_access, nullptr),
            static_cast<DWORD>(ERROR_SUCCESS));
  LocalFree(open_access);
}

}  // namespace skelvane::testing
