#pragma once
#include "engine/meta/ForEach.h"

#include <string_view>

// Declares a record's fields once. Gives the type name, a field visitor (used by the JSON
// reader and writer in RecordJson.h) and member-wise equality. Use inside the struct body,
// after the fields:
//     struct ITEM_DATA { int INDEX = 0; int COUNT = 0; NM_RECORD(ITEM_DATA, INDEX, COUNT) };
#define NM_RECORD_VISIT(field) v(#field, field);
#define NM_RECORD(Type, ...)                                                             \
    static constexpr std::string_view StaticTypeName() { return #Type; }                 \
    template <class V> void VisitFields(V&& v) { NM_FOR_EACH(NM_RECORD_VISIT, __VA_ARGS__) } \
    template <class V> void VisitFields(V&& v) const { NM_FOR_EACH(NM_RECORD_VISIT, __VA_ARGS__) } \
    bool operator==(const Type&) const = default;
