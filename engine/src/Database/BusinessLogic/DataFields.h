// Numbered access to the twenty data columns `DAT_1` .. `DAT_20` that settings rows and
// basic data items share.
#pragma once

#include <optional>
#include <string>

namespace pelmo {

class DataFields {
 public:
  static constexpr int kCount = 20;

  // The field `DAT_<index>` of the row, nullptr for an index outside 1 .. 20.
  template <class R>
  static std::optional<std::string>* at(R& row, int index) {
    if (index < 1 || index > kCount) return nullptr;
    return &(row.*fields<R>()[index - 1]);
  }
  template <class R>
  static const std::optional<std::string>* at(const R& row, int index) {
    if (index < 1 || index > kCount) return nullptr;
    return &(row.*fields<R>()[index - 1]);
  }

 private:
  template <class R>
  using Field = std::optional<std::string> R::*;

  template <class R>
  static const Field<R>* fields() {
    static const Field<R> list[kCount] = {
        &R::data1,  &R::data2,  &R::data3,  &R::data4,  &R::data5,  &R::data6,  &R::data7,
        &R::data8,  &R::data9,  &R::data10, &R::data11, &R::data12, &R::data13, &R::data14,
        &R::data15, &R::data16, &R::data17, &R::data18, &R::data19, &R::data20};
    return list;
  }
};

}  // namespace pelmo
