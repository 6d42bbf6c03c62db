// The download manifest the program carries, and its decoding.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// One archive part: its file name in the output folder and its HTTPS address.
struct LinkInfo {
  std::string Name;
  std::string URL;
};

// The decoded manifest; one per process, read-only after decoding.
struct DownloadInfo {
  std::string Title;
  std::string Ver;
  std::string Outputprefix;
  std::vector<LinkInfo> Link32;  // decoded and kept; nothing uses it
  std::vector<LinkInfo> Link64;  // the parts the job downloads, in this order
};

// Decodes manifest JSON. Unknown keys are ignored; an absent (or null) key
// leaves its field empty; any decoding error, a syntax error or a value of the
// wrong type, yields null. Keys match exactly, letter case included.
std::shared_ptr<const DownloadInfo> DecodeDownloadInfo(std::string_view json);

// Decodes the manifest carried in the program (manifestData).
std::shared_ptr<const DownloadInfo> LoadDownloadInfo();

}  // namespace app
