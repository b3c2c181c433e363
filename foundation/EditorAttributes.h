#pragma once
// Inspector decorations. There is no inspector at run time, so these are plain descriptions
// a component keeps beside the fields they decorate, for an editor view to draw.
#include <string>
#include <utility>

// A separating line with an optional title above the decorated field.
struct SeparatorAttribute {
    std::string title;
    SeparatorAttribute() = default;
    explicit SeparatorAttribute(std::string t) : title(std::move(t)) {}
};

// Marks an operation to be offered as a button in the inspector.
struct EditorButtonAttribute {};
