#include "ui/HeaderLayout.h"

#include <cstdlib>

namespace zarvek
{
const std::array<HeaderLayout, 3>& headerLayouts()
{
    // The larger rows are the artwork's own roundings, not products of the first
    // row: the plates keep the 99 : 51 shape of the plate picture.
    static const std::array<HeaderLayout, 3> rows { {
        { 1056, { 50, 25, 40, 44 }, { 104, 25, 140, 44 },
          { { { 254, 22, 99, 51 }, { 401, 22, 99, 51 }, { 549, 22, 99, 51 }, { 697, 22, 99, 51 }, { 844, 22, 99, 51 } } } },
        { 1408, { 67, 34, 54, 59 }, { 139, 34, 186, 59 },
          { { { 338, 30, 132, 68 }, { 535, 30, 132, 68 }, { 732, 30, 132, 68 }, { 929, 30, 132, 68 }, { 1126, 30, 132, 68 } } } },
        { 1760, { 84, 42, 67, 74 }, { 173, 42, 234, 74 },
          { { { 423, 37, 165, 85 }, { 669, 37, 165, 85 }, { 915, 37, 165, 85 }, { 1161, 37, 165, 85 }, { 1407, 37, 165, 85 } } } },
    } };
    return rows;
}

const HeaderLayout& headerLayoutFor (int width)
{
    const auto& rows = headerLayouts();
    const HeaderLayout* held = &rows[0];
    for (std::size_t i = 1; i < rows.size(); ++i)
        if (std::abs (rows[i].width - width) < std::abs (held->width - width))
            held = &rows[i];
    return *held;
}
} // namespace zarvek
