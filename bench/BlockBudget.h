#pragma once

#include <algorithm>
#include <numeric>
#include <vector>

namespace zarvek::bench
{
/** How much of its real-time budget (the audio a block holds) a run's blocks used:
    on average and at the worst block. A host drops out at the worst block, not at
    the average one. */
struct BlockBudget
{
    double average = 0.0;
    double worst = 0.0;

    static BlockBudget of (const std::vector<double>& blockSeconds, double budgetSeconds)
    {
        if (blockSeconds.empty() || budgetSeconds <= 0.0)
            return {};
        const double total = std::accumulate (blockSeconds.begin(), blockSeconds.end(), 0.0);
        const double worstSeconds = *std::max_element (blockSeconds.begin(), blockSeconds.end());
        return { total / static_cast<double> (blockSeconds.size()) / budgetSeconds, worstSeconds / budgetSeconds };
    }

    /** Several runs as one: their mean average and their worst block. */
    static BlockBudget ofRuns (const std::vector<BlockBudget>& runs)
    {
        BlockBudget all;
        for (const auto& run : runs)
        {
            all.average += run.average / static_cast<double> (runs.size());
            all.worst = std::max (all.worst, run.worst);
        }
        return all;
    }
};
} // namespace zarvek::bench
