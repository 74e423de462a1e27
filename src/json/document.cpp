/*
 * Builds and checks documents through the Reader, and writes them by walking the nlohmann tree
 * into a Writer whose buffer is sized in advance from a rough estimate.
 */
#include "json/document.h"

#include "json/reader.h"
#include "json/writer.h"

namespace velmora::json {

std::expected<nlohmann::json, std::string> parse_document(std::string_view text) {
  Reader r(text);
  nlohmann::json out;
  // Each step runs only if the previous one succeeded, so r.error() holds the first failure's
  // message.
  if (!r.begin_document() || !r.build_value(out) || !r.finish()) return std::unexpected(r.error());
  return out;
}

std::expected<void, std::string> check_syntax(std::string_view text) {
  Reader r(text);
  if (!r.begin_document() || !r.skip_value() || !r.finish()) return std::unexpected(r.error());
  return {};
}

namespace {

// Rough output size: 2 for the brackets or quotes, 8 per element or key for separators, 16 for any
// scalar; e.g. [1,"ab"] estimates 2+(16+8)+(4+8)=38.
std::size_t estimate(const nlohmann::json& v) {
  using T = nlohmann::json::value_t;
  switch (v.type()) {
    case T::string:
      return v.get_ref<const std::string&>().size() + 2;
    case T::array: {
      std::size_t n = 2;
      for (const auto& e : v) n += estimate(e) + 8;
      return n;
    }
    case T::object: {
      std::size_t n = 2;
      for (const auto& [k, e] : v.get_ref<const nlohmann::json::object_t&>()) n += k.size() + 8 + estimate(e);
      return n;
    }
    default:
      return 16;
  }
}

void emit(Writer& w, const nlohmann::json& v) {
  using T = nlohmann::json::value_t;
  switch (v.type()) {
    case T::null:
    // A discarded value, nlohmann's marker for a rejected parse, is written as null.
    case T::discarded:
      w.null();
      break;
    case T::boolean:
      w.boolean(v.get<bool>());
      break;
    case T::number_integer:
      w.signed_integer(v.get<std::int64_t>());
      break;
    case T::number_unsigned:
      w.unsigned_integer(v.get<std::uint64_t>());
      break;
    case T::number_float:
      w.floating(v.get<double>());
      break;
    case T::string:
      w.string(v.get_ref<const std::string&>());
      break;
    case T::array:
    // Binary values are written as an array of their bytes as unsigned integers, since JSON text
    // has no binary type.
    case T::binary:
      w.begin_array();
      if (v.is_array()) {
        for (const auto& e : v) {
          w.element();
          emit(w, e);
        }
      } else {
        for (std::uint8_t b : v.get_binary()) {
          w.element();
          w.unsigned_integer(b);
        }
      }
      w.end_array();
      break;
    case T::object:
      w.begin_object();
      for (const auto& [k, e] : v.get_ref<const nlohmann::json::object_t&>()) {
        w.key(k);
        emit(w, e);
      }
      w.end_object();
      break;
  }
}

std::string write_any(const nlohmann::json& doc, bool pretty) {
  std::size_t hint = estimate(doc);
  // One eighth plus 64 bytes of slack over the estimate, e.g. an estimate of 38 gives 38+4+64=106.
  Writer w(pretty, hint + hint / 8 + 64);
  emit(w, doc);
  return std::move(w).take();
}

}  // namespace

std::string write_document(const nlohmann::json& doc) { return write_any(doc, false); }
std::string write_document_pretty(const nlohmann::json& doc) { return write_any(doc, true); }

}  // namespace velmora::json
