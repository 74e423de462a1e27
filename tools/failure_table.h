// The page's copy of the failure texts it recognises and explains, generated from their sources:
// the back end's format texts (services/failure_texts.h) as their fixed parts, the asset store's
// kinds and MIME table, libcurl's curl_easy_strerror() texts as this build's libcurl gives them,
// and the error-buffer words of curl_words.h. The committed file must equal this text; a test
// fails when they drift.
#pragma once

#include <string>

namespace velmora::tools {

// The whole text of ui/src/failures/texts.gen.ts.
std::string page_failure_table_source();

}  // namespace velmora::tools
