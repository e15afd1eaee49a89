// The field names of records in column order, for pairing records with wire rows by name.
//
// `PELMO_DEFINE_FIELD_NAMES(TABLES)` declares the template `FieldNames<R>` in the namespace
// where it stands and defines `FieldNames<entity::Name>::names` for every (Name, Table) of
// the table list macro TABLES; each table's column macro and record must be visible there.
#pragma once

#include <array>
#include <string_view>

#define PELMO_FIELD_NAME_OF(column, field, kind) std::string_view(#field),
#define PELMO_FIELD_NAMES_OF(Name, Table)                                             \
  template <>                                                                         \
  struct FieldNames<entity::Name> {                                                   \
    static constexpr std::array names = {PELMO_COLUMNS_##Table(PELMO_FIELD_NAME_OF)}; \
  };
#define PELMO_DEFINE_FIELD_NAMES(TABLES) \
  template <class R>                     \
  struct FieldNames;                     \
  TABLES(PELMO_FIELD_NAMES_OF)
