/*
 * Decodes the manifest without exceptions: a syntax error or a non-object document returns null,
 * then each known key is read by readString or readLinks, which accept absent or null and reject a
 * wrong type, so one bad value voids the whole manifest.
 */
#include "app/download_info.h"

#include <cstddef>
#include <nlohmann/json.hpp>

namespace app {
namespace {

using nlohmann::json;

// Copies a string member into `field`; absent or null leaves it empty.
bool readString(const json& object, const char* key, std::string& field) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return true;
  if (!it->is_string()) return false;
  field = it->get<std::string>();
  return true;
}

// Reads a list of parts; absent or null leaves it empty.
bool readLinks(const json& object, const char* key, std::vector<LinkInfo>& links) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return true;
  if (!it->is_array()) return false;
  for (const json& element : *it) {
    LinkInfo link;
    // A null element still adds an empty part, so later parts keep their positions.
    if (element.is_null()) {
      links.push_back(link);
      continue;
    }
    // Name and Url may be absent or null inside an element, but a non-object element fails.
    if (!element.is_object() || !readString(element, "Name", link.Name) || !readString(element, "Url", link.URL))
      return false;
    links.push_back(std::move(link));
  }
  return true;
}

}  // namespace

std::shared_ptr<const DownloadInfo> DecodeDownloadInfo(std::string_view text) {
  json document = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded() || !document.is_object()) return nullptr;

  auto info = std::make_shared<DownloadInfo>();
  if (!readString(document, "Title", info->Title) || !readString(document, "Ver", info->Ver) ||
      !readString(document, "OutputPrefix", info->Outputprefix) || !readLinks(document, "Link32", info->Link32) ||
      !readLinks(document, "Link64", info->Link64))
    return nullptr;
  return info;
}

}  // namespace app
