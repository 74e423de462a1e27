// The page's copy of the back end's records, generated from their key tables: a TypeScript
// interface per record, the card's shape that the creator checks a card against before saving,
// and the settings keys in declared order. The committed file must equal this text; a test fails
// when they drift.
#pragma once

#include <string>

namespace velmora::tools {

// The whole text of ui/src/records/records.gen.ts.
std::string page_record_types_source();

}  // namespace velmora::tools
