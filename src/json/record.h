// The record engine: one reader and one writer for every record, driven by key tables.
//
// A record is a plain struct with a table, declared once next to the struct:
//
//   template <> inline constexpr auto json::table<OutputModule> = json::Record{"OutputModule",
//       json::required("moduleId", &OutputModule::module_id),
//       ...
//       json::defaulted("showInSidebar", &OutputModule::show_in_sidebar, false)};
//
// The table gives the struct name used in messages ("struct OutputModule") and the fields in
// declared order: the order writers emit, the order "missing field" is checked in, and the order
// of the array form. With a table the record has every operation below (read from text, from a
// document and from a document array; write compact, pretty and to a document); nothing else in
// src/json knows about it.
//
// Adding a record: a default-constructible struct with a defaulted operator== and its table (see
// models/card.h). Lists of it, top-level lists (read<std::vector<X>>) and nesting come for free.
// A write-only record simply never has read called on it; its value types need no reads.
//
// Adding a value type: specialise json::Codec<T> (from namespace velmora:
// `template <> struct json::Codec<AssetType> { ... };`) with
//   static bool read(Reader& r, T& out);                     // text; the cursor is on the value's
//                                                            // first byte (never the end); on
//                                                            // failure call a Reader::fail_*
//   static bool read(nlohmann::json&& v, T& out, std::string& err);  // document; no position
//   static void write(Writer& w, const T& v);                // one emitter for compact and pretty
//   static nlohmann::json to_value(const T& v);
//   static std::size_t size_hint(const T& v);                // optional: bytes, to reserve
// The Reader offers read_string, read_number (u64 / i64 / f64 as the grammar classifies it),
// read_literal, enter/first_item/next_item/leave for brackets and skip_value. Each type words
// its own messages: Reader::fail_type and doc_type_error give the usual "invalid type: {found},
// expected {what}", fail_invalid_value the "invalid value" form, and fail/fail_here any other
// text (an enum's "unknown variant" included). tests/json/record_test.cpp adds std::int64_t this
// way.
//
// Adding a presence kind: a field type like RequiredField with the members key and member,
// kRequired (absent fails with "missing field"), kHasDefault (the array form may end before it)
// and fill_absent(obj) (what an absent key gives). json/codecs_extra.h adds optional values,
// 64-bit integers, f64, enums of fixed texts, constant tags and object-only tables this way.
//
// All operations are pure; any thread may call them concurrently.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <limits>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "json/found.h"
#include "json/reader.h"
#include "json/writer.h"

namespace velmora::json {

// ---- value types ---------------------------------------------------------------------------

template <class T>
struct Codec;

// Sets err to "invalid type: {found}, expected {expected}" and returns false.
inline bool doc_type_error(const nlohmann::json& v, std::string_view expected, std::string& err) {
  err = fmt::format("invalid type: {}, expected {}", describe_found(v), expected);
  return false;
}

template <class T>
std::size_t size_hint_of(const T& v) {
  if constexpr (requires { Codec<T>::size_hint(v); })
    return Codec<T>::size_hint(v);
  else
    return 16;
}

template <>
struct Codec<std::string> {
  static bool read(Reader& r, std::string& out) {
    if (r.peek() == '"') return r.read_string(out);
    return r.fail_type("a string");
  }
  static bool read(nlohmann::json&& v, std::string& out, std::string& err) {
    if (!v.is_string()) return doc_type_error(v, "a string", err);
    out = std::move(v.get_ref<std::string&>());
    return true;
  }
  static void write(Writer& w, const std::string& v) { w.string(v); }
  static nlohmann::json to_value(const std::string& v) { return v; }
  static std::size_t size_hint(const std::string& v) { return v.size() + 2; }
};

template <>
struct Codec<bool> {
  static bool read(Reader& r, bool& out) {
    char c = r.peek();
    if (c != 't' && c != 'f') return r.fail_type("a boolean");
    int v = 0;
    if (!r.read_literal(v)) return false;
    out = v == 1;
    return true;
  }
  static bool read(nlohmann::json&& v, bool& out, std::string& err) {
    if (!v.is_boolean()) return doc_type_error(v, "a boolean", err);
    out = v.get<bool>();
    return true;
  }
  static void write(Writer& w, bool v) { w.boolean(v); }
  static nlohmann::json to_value(bool v) { return v; }
  static std::size_t size_hint(bool) { return 5; }
};

template <>
struct Codec<std::uint32_t> {
  static constexpr std::uint64_t kMax = std::numeric_limits<std::uint32_t>::max();
  static bool read(Reader& r, std::uint32_t& out) {
    char c = r.peek();
    if (c != '-' && (c < '0' || c > '9')) return r.fail_type("u32");
    Number n;
    if (!r.read_number(n)) return false;
    if (n.kind == Number::Kind::f64) return r.fail_invalid_type(describe_number(n), "u32");
    if (n.kind == Number::Kind::i64 || n.u > kMax) return r.fail_invalid_value(describe_number(n), "u32");
    out = static_cast<std::uint32_t>(n.u);
    return true;
  }
  static bool read(nlohmann::json&& v, std::uint32_t& out, std::string& err) {
    using T = nlohmann::json::value_t;
    std::uint64_t u = 0;
    if (v.type() == T::number_unsigned) {
      u = v.get<std::uint64_t>();
    } else if (v.type() == T::number_integer && v.get<std::int64_t>() >= 0) {  // built by code
      u = static_cast<std::uint64_t>(v.get<std::int64_t>());
    } else if (v.type() == T::number_integer) {
      err = fmt::format("invalid value: {}, expected u32", describe_found(v));
      return false;
    } else {
      return doc_type_error(v, "u32", err);
    }
    if (u > kMax) {
      err = fmt::format("invalid value: {}, expected u32", describe_integer(u));
      return false;
    }
    out = static_cast<std::uint32_t>(u);
    return true;
  }
  static void write(Writer& w, std::uint32_t v) { w.unsigned_integer(v); }
  static nlohmann::json to_value(std::uint32_t v) { return v; }
  static std::size_t size_hint(std::uint32_t) { return 10; }
};

template <class T>
struct Codec<std::vector<T>> {
  static bool read(Reader& r, std::vector<T>& out) {
    if (r.peek() != '[') return r.fail_type("a sequence");
    if (!r.enter()) return false;
    for (auto next = r.first_item(']'); next != Reader::Next::end; next = r.next_item(']')) {
      if (next == Reader::Next::error || !Codec<T>::read(r, out.emplace_back())) return false;
    }
    r.leave();
    return true;
  }
  static bool read(nlohmann::json&& v, std::vector<T>& out, std::string& err) {
    if (!v.is_array()) return doc_type_error(v, "a sequence", err);
    auto& arr = v.get_ref<nlohmann::json::array_t&>();
    out.reserve(arr.size());
    for (auto& e : arr)
      if (!Codec<T>::read(std::move(e), out.emplace_back(), err)) return false;
    return true;
  }
  static void write(Writer& w, const std::vector<T>& v) {
    w.begin_array();
    for (const auto& e : v) {
      w.element();
      Codec<T>::write(w, e);
    }
    w.end_array();
  }
  static nlohmann::json to_value(const std::vector<T>& v) {
    nlohmann::json out = nlohmann::json::array();
    auto& arr = out.get_ref<nlohmann::json::array_t&>();
    arr.reserve(v.size());
    for (const auto& e : v) arr.push_back(Codec<T>::to_value(e));
    return out;
  }
  static std::size_t size_hint(const std::vector<T>& v) {
    std::size_t n = 2;
    for (const auto& e : v) n += size_hint_of(e) + 8;
    return n;
  }
};

// ---- fields and tables ---------------------------------------------------------------------

struct ValueInitialised {};

template <class C, class M>
struct RequiredField {
  using Class = C;
  using Member = M;
  static constexpr bool kRequired = true;
  static constexpr bool kHasDefault = false;
  std::string_view key;
  M C::*member;
  constexpr void fill_absent(C&) const {}
};

template <class C, class M, class D>
struct DefaultedField {
  using Class = C;
  using Member = M;
  static constexpr bool kRequired = false;
  static constexpr bool kHasDefault = true;
  std::string_view key;
  M C::*member;
  D value;
  void fill_absent(C& obj) const {
    if constexpr (std::is_same_v<D, ValueInitialised>)
      obj.*member = M{};
    else
      obj.*member = M(value);
  }
};

// A key that must be present.
template <class C, class M>
constexpr RequiredField<C, M> required(std::string_view key, M C::*member) {
  return {key, member};
}
// A key that takes M{} when absent (never when null).
template <class C, class M>
constexpr DefaultedField<C, M, ValueInitialised> defaulted(std::string_view key, M C::*member) {
  return {key, member, {}};
}
// A key that takes M(value) when absent (never when null).
template <class C, class M, class D>
constexpr DefaultedField<C, M, D> defaulted(std::string_view key, M C::*member, D value) {
  return {key, member, value};
}

template <class... F>
struct Record {
  // Whether an array in the record's place is a type error instead of its array form.
  static constexpr bool kObjectsOnly = false;
  std::string_view name;
  std::tuple<F...> fields;
  constexpr Record(std::string_view n, F... f) : name(n), fields(f...) {}
};

// Specialised once per record type (see the file comment).
template <class T>
inline constexpr int table = 0;

template <class T>
concept HasTable = !std::is_same_v<std::remove_cvref_t<decltype(table<T>)>, int>;

// ---- the record codec ----------------------------------------------------------------------

template <HasTable T>
struct RecordCodec {
  static constexpr const auto& kTable = table<T>;
  using Fields = std::remove_cvref_t<decltype(kTable.fields)>;
  static constexpr std::size_t N = std::tuple_size_v<Fields>;
  static constexpr bool kObjectsOnly = std::remove_cvref_t<decltype(kTable)>::kObjectsOnly;
  static_assert(N >= 1 && N <= 64, "a record has 1 to 64 fields");

  template <std::size_t I>
  using FieldAt = std::tuple_element_t<I, Fields>;

  static constexpr std::array<std::string_view, N> kKeys = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<std::string_view, N>{std::get<I>(kTable.fields).key...};
  }
  (std::make_index_sequence<N>{});

  // The array form may end before field kMinElements: every field from there on has a default.
  static constexpr std::size_t kMinElements = []<std::size_t... I>(std::index_sequence<I...>) {
    std::size_t min = 0;
    ((min = FieldAt<I>::kHasDefault ? min : I + 1), ...);
    return min;
  }
  (std::make_index_sequence<N>{});

  static std::string expected() { return fmt::format("struct {}", kTable.name); }
  static std::string expected_elements() {
    return fmt::format("struct {} with {} element{}", kTable.name, N, N == 1 ? "" : "s");
  }

  // -- per-field dispatch, by runtime index
  template <std::size_t I>
  static bool read_field_text(Reader& r, T& obj) {
    using M = typename FieldAt<I>::Member;
    return Codec<M>::read(r, obj.*(std::get<I>(kTable.fields).member));
  }
  template <std::size_t I>
  static bool read_field_doc(nlohmann::json&& v, T& obj, std::string& err) {
    using M = typename FieldAt<I>::Member;
    return Codec<M>::read(std::move(v), obj.*(std::get<I>(kTable.fields).member), err);
  }
  template <std::size_t I>
  static void fill_field(T& obj) {
    std::get<I>(kTable.fields).fill_absent(obj);
  }
  template <std::size_t... I>
  static constexpr auto make_text_readers(std::index_sequence<I...>) {
    return std::array<bool (*)(Reader&, T&), N>{&read_field_text<I>...};
  }
  template <std::size_t... I>
  static constexpr auto make_doc_readers(std::index_sequence<I...>) {
    return std::array<bool (*)(nlohmann::json&&, T&, std::string&), N>{&read_field_doc<I>...};
  }
  template <std::size_t... I>
  static constexpr auto make_fillers(std::index_sequence<I...>) {
    return std::array<void (*)(T&), N>{&fill_field<I>...};
  }
  template <std::size_t... I>
  static constexpr std::uint64_t make_required_mask(std::index_sequence<I...>) {
    return ((FieldAt<I>::kRequired ? std::uint64_t{1} << I : 0) | ...);
  }

  static int find(std::string_view key) {
    for (std::size_t i = 0; i < N; ++i)
      if (kKeys[i] == key) return static_cast<int>(i);
    return -1;
  }

  // After the object: the first absent required key in declared order fails (an error string,
  // empty when none); the absent others take their defaults.
  static std::string_view complete(T& obj, std::uint64_t seen) {
    static constexpr auto fillers = make_fillers(std::make_index_sequence<N>{});
    static constexpr std::uint64_t required_mask = make_required_mask(std::make_index_sequence<N>{});
    if (std::uint64_t missing = required_mask & ~seen) return kKeys[static_cast<std::size_t>(__builtin_ctzll(missing))];
    for (std::size_t i = 0; i < N; ++i)
      if (!(seen >> i & 1)) fillers[i](obj);
    return {};
  }

  // -- text
  static bool read(Reader& r, T& obj) {
    char c = r.peek();
    if (c == '{') return read_object(r, obj);
    if (c == '[' && !kObjectsOnly) return read_array(r, obj);
    return r.fail_type(expected());
  }

  static bool read_object(Reader& r, T& obj) {
    static constexpr auto readers = make_text_readers(std::make_index_sequence<N>{});
    if (!r.enter()) return false;
    std::uint64_t seen = 0;
    for (auto next = r.first_item('}'); next != Reader::Next::end; next = r.next_item('}')) {
      if (next == Reader::Next::error) return false;
      if (r.peek() != '"') return r.fail_here("key must be a string");
      std::string_view key;
      if (!r.read_key(key)) return false;
      int idx = find(key);
      if (idx >= 0 && (seen >> idx & 1))
        return r.fail(fmt::format("duplicate field `{}`", kKeys[static_cast<std::size_t>(idx)]), r.pos());
      if (!r.member_colon()) return false;
      if (idx < 0) {
        if (!r.skip_value()) return false;
        continue;
      }
      seen |= std::uint64_t{1} << idx;
      if (!readers[static_cast<std::size_t>(idx)](r, obj)) return false;
    }
    r.leave();
    if (auto missing = complete(obj, seen); !missing.empty())
      return r.fail(fmt::format("missing field `{}`", missing), r.pos());
    return true;
  }

  // Elements in declared order; the array may end before the defaulted tail. A surplus element
  // is "trailing characters" (not parsed), as is a ',' before the end of the text.
  static bool read_array(Reader& r, T& obj) {
    static constexpr auto readers = make_text_readers(std::make_index_sequence<N>{});
    static constexpr auto fillers = make_fillers(std::make_index_sequence<N>{});
    if (!r.enter()) return false;
    auto next = r.first_item(']');
    for (std::size_t i = 0; i < N; ++i) {
      if (next == Reader::Next::error) return false;
      if (next == Reader::Next::end) {
        r.leave();
        if (i < kMinElements)
          return r.fail(fmt::format("invalid length {}, expected {}", i, expected_elements()), r.pos());
        for (; i < N; ++i) fillers[i](obj);
        return true;
      }
      if (!readers[i](r, obj)) return false;
      if (i + 1 < N) next = r.next_item(']');
    }
    r.skip_ws();
    if (r.at_end()) return r.fail_eof("a list");
    char c = r.peek();
    if (c == ']') {
      r.advance();
      r.leave();
      return true;
    }
    if (c == ',') {
      r.advance();
      r.skip_ws();
      if (!r.at_end() && r.peek() == ']') return r.fail_here("trailing comma");
    }
    return r.fail_here("trailing characters");
  }

  // -- document
  static bool read(nlohmann::json&& v, T& obj, std::string& err) {
    if (v.is_object()) return read_object(std::move(v), obj, err);
    if (v.is_array() && !kObjectsOnly) return read_array(std::move(v), obj, err);
    return doc_type_error(v, expected(), err);
  }

  static bool read_object(nlohmann::json&& v, T& obj, std::string& err) {
    static constexpr auto readers = make_doc_readers(std::make_index_sequence<N>{});
    std::uint64_t seen = 0;
    for (auto& [key, value] : v.get_ref<nlohmann::json::object_t&>()) {
      int idx = find(key);
      if (idx < 0) continue;
      seen |= std::uint64_t{1} << idx;
      if (!readers[static_cast<std::size_t>(idx)](std::move(value), obj, err)) return false;
    }
    if (auto missing = complete(obj, seen); !missing.empty()) {
      err = fmt::format("missing field `{}`", missing);
      return false;
    }
    return true;
  }

  static bool read_array(nlohmann::json&& v, T& obj, std::string& err) {
    static constexpr auto readers = make_doc_readers(std::make_index_sequence<N>{});
    static constexpr auto fillers = make_fillers(std::make_index_sequence<N>{});
    auto& arr = v.get_ref<nlohmann::json::array_t&>();
    std::size_t given = arr.size() < N ? arr.size() : N;
    for (std::size_t i = 0; i < given; ++i)
      if (!readers[i](std::move(arr[i]), obj, err)) return false;
    if (given < kMinElements) {
      err = fmt::format("invalid length {}, expected {}", given, expected_elements());
      return false;
    }
    if (arr.size() > N) {
      err = fmt::format("invalid length {}, expected fewer elements in array", arr.size());
      return false;
    }
    for (std::size_t i = given; i < N; ++i) fillers[i](obj);
    return true;
  }

  // -- writing
  static void write(Writer& w, const T& obj) {
    w.begin_object();
    std::apply(
        [&](const auto&... f) {
          ((w.plain_key(f.key), Codec<typename std::remove_cvref_t<decltype(f)>::Member>::write(w, obj.*(f.member))),
           ...);
        },
        kTable.fields);
    w.end_object();
  }

  static nlohmann::json to_value(const T& obj) {
    nlohmann::json out = nlohmann::json::object();
    auto& map = out.get_ref<nlohmann::json::object_t&>();
    std::apply(
        [&](const auto&... f) {
          ((map[std::string(f.key)] =
                Codec<typename std::remove_cvref_t<decltype(f)>::Member>::to_value(obj.*(f.member))),
           ...);
        },
        kTable.fields);
    return out;
  }

  static std::size_t size_hint(const T& obj) {
    return std::apply(
        [&](const auto&... f) { return (std::size_t{2} + ... + (f.key.size() + 8 + size_hint_of(obj.*(f.member)))); },
        kTable.fields);
  }
};

template <HasTable T>
struct Codec<T> : RecordCodec<T> {};

// ---- the operations ------------------------------------------------------------------------

// Reads one T from the whole text; errors end with " at line L column C".
template <class T>
std::expected<T, std::string> read(std::string_view text) {
  Reader r(text);
  T out{};
  if (!r.begin_document() || !Codec<T>::read(r, out) || !r.finish()) return std::unexpected(r.error());
  return out;
}

// Reads one T from a document, consuming it; errors carry no position.
template <class T>
std::expected<T, std::string> read_value(nlohmann::json&& doc) {
  T out{};
  std::string err;
  if (!Codec<T>::read(std::move(doc), out, err)) return std::unexpected(std::move(err));
  return out;
}

// Reads a record from a document array in its array form.
template <HasTable T>
std::expected<T, std::string> read_value_array(nlohmann::json&& doc) {
  T out{};
  std::string err;
  bool ok = doc.is_array() ? RecordCodec<T>::read_array(std::move(doc), out, err)
                           : doc_type_error(doc, RecordCodec<T>::expected(), err);
  if (!ok) return std::unexpected(std::move(err));
  return out;
}

template <class T>
std::string write(const T& v, bool pretty) {
  std::size_t hint = size_hint_of(v);
  Writer w(pretty, hint + hint / 8 + 64);
  Codec<T>::write(w, v);
  return std::move(w).take();
}

// Compact text.
template <class T>
std::string write(const T& v) {
  return write(v, false);
}

// Pretty text: two-space indent, no final line feed.
template <class T>
std::string write_pretty(const T& v) {
  return write(v, true);
}

// Writes a top-level array one element at a time, giving the text write(std::vector<T>) gives,
// so a long list never has to be held as records.
template <class T>
class ArrayWriter {
 public:
  explicit ArrayWriter(std::size_t reserve, bool pretty = false) : w_(pretty, reserve) { w_.begin_array(); }
  void add(const T& v) {
    w_.element();
    Codec<T>::write(w_, v);
  }
  std::string take() && {
    w_.end_array();
    return std::move(w_).take();
  }

 private:
  Writer w_;
};

// A document with every key of every record (objects keep their keys in byte order).
template <class T>
nlohmann::json to_value(const T& v) {
  return Codec<T>::to_value(v);
}

}  // namespace velmora::json
