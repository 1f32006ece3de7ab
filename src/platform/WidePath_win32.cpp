/*
 * Turns host paths held as ANSI bytes into wide strings for Windows calls, and recognises those
 * that name a device. widePath and deviceNamed both convert with ansiToWide and then resolve with
 * fullPath, so they judge the same absolute form.
 */
#include "platform/WidePath_win32.h"

#include <windows.h>

namespace morvel {
namespace {

constexpr std::wstring_view kDevicePrefix = L"\\\\.\\";

// CreateDirectoryW's limit, the lowest of the calls that keep the old one.
constexpr std::size_t kShortLimit = MAX_PATH - 12;

// The path as the system makes it whole; as it is when that fails.
std::wstring fullPath(const std::wstring& path) {
  std::wstring full(MAX_PATH, L'\0');
  // GetFullPathNameW returns the length without the terminator when the result fits, but the size
  // needed with it when it does not. A length below the buffer size therefore means success;
  // otherwise the buffer grows and the call is made again.
  for (;;) {
    const DWORD length =
        GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) return path;
    if (length < full.size()) {
      full.resize(length);
      return full;
    }
    full.resize(length);
  }
}

}  // namespace

std::wstring ansiToWide(std::string_view text) {
  // The conversion call reports failure for a zero length, so empty text is answered here.
  if (text.empty()) return std::wstring();
  const int size = static_cast<int>(text.size());
  const int length = MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), length);
  return wide;
}

std::string wideToAnsi(std::wstring_view text) {
  if (text.empty()) return std::string();
  const int size = static_cast<int>(text.size());
  const int length =
      WideCharToMultiByte(CP_ACP, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), size, bytes.data(), length, "?", nullptr);
  return bytes;
}

std::wstring widePath(const std::string& hostPath) {
  const std::wstring full = fullPath(ansiToWide(hostPath));
  // The limit is 260 - 12 = 248: 247 characters pass unchanged, 248 get a prefix. Device and
  // "\\?\" forms must leave here, since they too start with two backslashes and would be taken for
  // shares below.
  if (full.size() < kShortLimit || full.starts_with(kDevicePrefix) ||
      full.starts_with(L"\\\\?\\")) {
    return full;
  }
  // "\\server\share\a" loses its first two backslashes and becomes "\\?\UNC\server\share\a".
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

std::optional<std::wstring> deviceNamed(const std::string& hostPath) {
  const std::wstring full = fullPath(ansiToWide(hostPath));
  if (!full.starts_with(kDevicePrefix)) return std::nullopt;
  return full.substr(kDevicePrefix.size());
}

bool isNullDevice(const std::wstring& device) {
  return CompareStringOrdinal(device.c_str(), -1, L"NUL", -1, TRUE) == CSTR_EQUAL;
}

}  // namespace morvel
