// Small test-only records for the engine's tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "json/record.h"

namespace velmora::test {

// All three fields are required, so the array form of Item needs exactly 3 elements.
struct Item {
  std::string id;
  bool on = false;
  std::uint32_t n = 0;
  bool operator==(const Item&) const = default;
};

// Two defaulted fields at the end: the array form takes 3 to 5 elements.
struct Probe {
  std::string name;
  std::uint32_t count = 0;
  std::vector<Item> items;
  // Defaulted without an explicit value, so an absent key leaves it empty.
  std::vector<std::string> tags;
  // Its false initializer matches the default given in the table.
  bool flag = false;
  bool operator==(const Probe&) const = default;
};

}  // namespace velmora::test

namespace velmora {

// The name "Item" appears in messages such as "expected struct Item". The declaration order of the
// entries sets both the written key order and the array-form positions.
template <>
inline constexpr auto json::table<test::Item> =
    json::Record{"Item", json::required("id", &test::Item::id), json::required("on", &test::Item::on),
                 json::required("n", &test::Item::n)};

// The required entries come first and the defaulted ones last, so an array of 3, 4 or 5 elements
// fills Probe. Keys match exactly: "Name" is not "name".
template <>
inline constexpr auto json::table<test::Probe> = json::Record{"Probe",
                                                              json::required("name", &test::Probe::name),
                                                              json::required("count", &test::Probe::count),
                                                              json::required("items", &test::Probe::items),
                                                              json::defaulted("tags", &test::Probe::tags),
                                                              json::defaulted("flag", &test::Probe::flag, false)};

}  // namespace velmora
