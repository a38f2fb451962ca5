#pragma once

#include "editors/compositechoice.h"

#include <optional>

// Every composite entry the data and system settings editors write, with the
// label and sign rule under which their OK checks each range group: one
// table (the editors' default choice sets) for the editors and for rules that
// arrive by other ways, such as the command line.
class TasCompositeRanges final {
public:
    // Range group g of the composite entry called name (compared without
    // regard to case) as an editor checks it; none when the name is unknown
    // or no editor checks that group.
    static std::optional<TasChoiceGroup> Checked(const QString& name, int g);
};
