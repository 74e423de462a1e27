// More value types and presence kinds for the record engine of json/record.h.
//
// Value types:
//   std::optional<T>   null gives none, anything else is read as T (T's messages); none is
//                      written null. Absent gives none only under the json::optional kind.
//   std::uint64_t      integers 0 … 18446744073709551615 ("u64").
//   std::int64_t       integers -9223372036854775808 … 9223372036854775807 ("i64").
//   double             any number, an integer taken as the nearest double ("f64"); written as
//                      json/f64.h says, a non-finite value as null.
//   enums              a closed set of texts, declared with json::enum_texts<E> (below).
//   json::Const<"x">   a constant text, written only: the tag that opens a write-only record.
//   std::variant<R...> writes the record it holds, written only.
// Presence kinds:
//   json::optional(key, member)  an std::optional member that is none when the key is absent.
// Tables:
//   json::ObjectRecord{...}      like json::Record, but the record is read from objects only: an
//                                array in its place is "invalid type: sequence, expected struct X".
//
// Integer rules shared by u64 and i64: a number with a fraction or an exponent, or an integer
// beyond the u64 range, is "invalid type: floating point `…`"; an integer outside the range is
// "invalid value: integer `…`". All operations are pure and thread-safe.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "json/record.h"

namespace velmora::json {

// ---- optional ------------------------------------------------------------------------------

template <class T>
struct Codec<std::optional<T>> {
  static bool read(Reader& r, std::optional<T>& out) {
    if (r.peek() == 'n') {
      int v = 0;
      if (!r.read_literal(v)) return false;
      out.reset();
      return true;
    }
    return Codec<T>::read(r, out.emplace());
  }
  static bool read(nlohmann::json&& v, std::optional<T>& out, std::string& err) {
    if (v.is_null()) {
      out.reset();
      return true;
    }
    return Codec<T>::read(std::move(v), out.emplace(), err);
  }
  static void write(Writer& w, const std::optional<T>& v) {
    if (v)
      Codec<T>::write(w, *v);
    else
      w.null();
  }
  static nlohmann::json to_value(const std::optional<T>& v) {
    return v ? Codec<T>::to_value(*v) : nlohmann::json(nullptr);
  }
  static std::size_t size_hint(const std::optional<T>& v) { return v ? size_hint_of(*v) : 4; }
};

template <class C, class T>
struct OptionalField {
  using Class = C;
  using Member = std::optional<T>;
  static constexpr bool kRequired = false;
  static constexpr bool kHasDefault = false;
  std::string_view key;
  std::optional<T> C::*member;
  void fill_absent(C& obj) const { (obj.*member).reset(); }
};

// A key that gives none when absent or null.
template <class C, class T>
constexpr OptionalField<C, T> optional(std::string_view key, std::optional<T> C::*member) {
  return {key, member};
}

// ---- 64-bit integers and f64 ---------------------------------------------------------------

namespace detail {

inline bool starts_number(char c) { return c == '-' || (c >= '0' && c <= '9'); }

inline bool doc_invalid_value(const nlohmann::json& v, std::string_view expected, std::string& err) {
  err = fmt::format("invalid value: {}, expected {}", describe_found(v), expected);
  return false;
}

}  // namespace detail

template <>
struct Codec<std::uint64_t> {
  static bool read(Reader& r, std::uint64_t& out) {
    if (!detail::starts_number(r.peek())) return r.fail_type("u64");
    Number n;
    if (!r.read_number(n)) return false;
    if (n.kind == Number::Kind::f64) return r.fail_invalid_type(describe_number(n), "u64");
    if (n.kind == Number::Kind::i64) return r.fail_invalid_value(describe_number(n), "u64");
    out = n.u;
    return true;
  }
  static bool read(nlohmann::json&& v, std::uint64_t& out, std::string& err) {
    using T = nlohmann::json::value_t;
    if (v.type() == T::number_unsigned) {
      out = v.get<std::uint64_t>();
      return true;
    }
    if (v.type() == T::number_integer) {  // a document built by code may hold a signed value
      if (v.get<std::int64_t>() < 0) return detail::doc_invalid_value(v, "u64", err);
      out = static_cast<std::uint64_t>(v.get<std::int64_t>());
      return true;
    }
    return doc_type_error(v, "u64", err);
  }
  static void write(Writer& w, std::uint64_t v) { w.unsigned_integer(v); }
  static nlohmann::json to_value(std::uint64_t v) { return v; }
  static std::size_t size_hint(std::uint64_t) { return 20; }
};

template <>
struct Codec<std::int64_t> {
  static constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  static bool read(Reader& r, std::int64_t& out) {
    if (!detail::starts_number(r.peek())) return r.fail_type("i64");
    Number n;
    if (!r.read_number(n)) return false;
    if (n.kind == Number::Kind::f64) return r.fail_invalid_type(describe_number(n), "i64");
    if (n.kind == Number::Kind::u64 && n.u > kMax) return r.fail_invalid_value(describe_number(n), "i64");
    out = n.kind == Number::Kind::i64 ? n.i : static_cast<std::int64_t>(n.u);
    return true;
  }
  static bool read(nlohmann::json&& v, std::int64_t& out, std::string& err) {
    using T = nlohmann::json::value_t;
    if (v.type() == T::number_integer) {
      out = v.get<std::int64_t>();
      return true;
    }
    if (v.type() == T::number_unsigned) {
      if (v.get<std::uint64_t>() > kMax) return detail::doc_invalid_value(v, "i64", err);
      out = static_cast<std::int64_t>(v.get<std::uint64_t>());
      return true;
    }
    return doc_type_error(v, "i64", err);
  }
  static void write(Writer& w, std::int64_t v) { w.signed_integer(v); }
  static nlohmann::json to_value(std::int64_t v) { return v; }
  static std::size_t size_hint(std::int64_t) { return 20; }
};

template <>
struct Codec<double> {
  static bool read(Reader& r, double& out) {
    if (!detail::starts_number(r.peek())) return r.fail_type("f64");
    Number n;
    if (!r.read_number(n)) return false;
    switch (n.kind) {
      case Number::Kind::u64:
        out = static_cast<double>(n.u);
        break;
      case Number::Kind::i64:
        out = static_cast<double>(n.i);
        break;
      case Number::Kind::f64:
        out = n.f;
        break;
    }
    return true;
  }
  static bool read(nlohmann::json&& v, double& out, std::string& err) {
    if (!v.is_number()) return doc_type_error(v, "f64", err);
    out = v.get<double>();
    return true;
  }
  static void write(Writer& w, double v) { w.floating(v); }
  static nlohmann::json to_value(double v) { return v; }
  static std::size_t size_hint(double) { return 24; }
};

// ---- enums of fixed texts ------------------------------------------------------------------

// Specialised once per enum whose enumerators are 0, 1, … in declared order:
//   template <> inline constexpr std::array<std::string_view, 3> json::enum_texts<AssetType> =
//       {"image", "video", "audio"};
// Read from text: another string is "unknown variant `x`, expected one of `a`, `b`, `c`" at its
// closing quote; any other value is "expected value" at its first byte. Read from a document: a
// non-string is "invalid type: …, expected string or map".
template <class E>
inline constexpr int enum_texts = 0;

template <class E>
concept HasTexts = std::is_enum_v<E> && !std::is_same_v<std::remove_cvref_t<decltype(enum_texts<E>)>, int>;

template <HasTexts E>
struct Codec<E> {
  static constexpr const auto& kTexts = enum_texts<E>;

  static std::string unknown_variant(std::string_view found) {
    std::string expected;
    if (kTexts.size() == 1) {
      expected = fmt::format("`{}`", kTexts[0]);
    } else if (kTexts.size() == 2) {
      expected = fmt::format("`{}` or `{}`", kTexts[0], kTexts[1]);
    } else {
      expected = "one of ";
      for (std::size_t i = 0; i < kTexts.size(); ++i)
        fmt::format_to(std::back_inserter(expected), "{}`{}`", i ? ", " : "", kTexts[i]);
    }
    return fmt::format("unknown variant `{}`, expected {}", found, expected);
  }
  static bool find(std::string_view text, E& out) {
    for (std::size_t i = 0; i < kTexts.size(); ++i) {
      if (kTexts[i] == text) {
        out = static_cast<E>(i);
        return true;
      }
    }
    return false;
  }

  static bool read(Reader& r, E& out) {
    if (r.peek() != '"') return r.fail_here("expected value");
    std::string text;
    if (!r.read_string(text)) return false;
    if (!find(text, out)) return r.fail(unknown_variant(text), r.pos());
    return true;
  }
  static bool read(nlohmann::json&& v, E& out, std::string& err) {
    if (!v.is_string()) return doc_type_error(v, "string or map", err);
    const auto& text = v.get_ref<const std::string&>();
    if (find(text, out)) return true;
    err = unknown_variant(text);
    return false;
  }
  static std::string_view text(E v) { return kTexts[static_cast<std::size_t>(v)]; }
  static void write(Writer& w, E v) { w.string(text(v)); }
  static nlohmann::json to_value(E v) { return std::string(text(v)); }
  static std::size_t size_hint(E v) { return text(v).size() + 2; }
};

// ---- write-only: constant tags and variants ------------------------------------------------

template <std::size_t N>
struct FixedText {
  char chars[N] = {};
  constexpr FixedText(const char (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) chars[i] = s[i];
  }
  constexpr std::string_view view() const { return {chars, N - 1}; }
};

// A member that always writes the text S, e.g. the `type` tag of an event record.
template <FixedText S>
struct Const {
  static constexpr std::string_view kText = S.view();
  bool operator==(const Const&) const = default;
};

template <FixedText S>
struct Codec<Const<S>> {
  static void write(Writer& w, Const<S>) { w.string(S.view()); }
  static nlohmann::json to_value(Const<S>) { return std::string(S.view()); }
  static std::size_t size_hint(Const<S>) { return S.view().size() + 2; }
};

template <class... R>
struct Codec<std::variant<R...>> {
  static void write(Writer& w, const std::variant<R...>& v) {
    std::visit([&](const auto& x) { Codec<std::remove_cvref_t<decltype(x)>>::write(w, x); }, v);
  }
  static nlohmann::json to_value(const std::variant<R...>& v) {
    return std::visit([](const auto& x) { return Codec<std::remove_cvref_t<decltype(x)>>::to_value(x); }, v);
  }
  static std::size_t size_hint(const std::variant<R...>& v) {
    return std::visit([](const auto& x) { return size_hint_of(x); }, v);
  }
};

// ---- object-only tables --------------------------------------------------------------------

template <class... F>
struct ObjectRecord : Record<F...> {
  static constexpr bool kObjectsOnly = true;
  constexpr ObjectRecord(std::string_view n, F... f) : Record<F...>(n, f...) {}
};

template <class... F>
ObjectRecord(std::string_view, F...) -> ObjectRecord<F...>;

}  // namespace velmora::json
