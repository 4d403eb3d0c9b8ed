#pragma once
#include <string_view>

// Gives a managed class its type name: the key of the layer registry, of the pools and of the
// component registry. Use inside the class body of every class derived from Object.
#define NM_TYPE(Class)                                                                  \
public:                                                                                 \
    static constexpr std::string_view StaticTypeName() { return #Class; }               \
    std::string_view GetTypeName() const override { return #Class; }                    \
                                                                                        \
private:

// For plain types (records, singletons that are not objects) that only need the name.
#define NM_PLAIN_TYPE(Class)                                                            \
public:                                                                                 \
    static constexpr std::string_view StaticTypeName() { return #Class; }               \
                                                                                        \
private:
