#include "cli/subcommands.h"

namespace cli {

const std::vector<Subcommand>& subcommands()
{
    // A new subcommand is one more line here (and its function in subcommands.h).
    static const std::vector<Subcommand> list{
        budgetSubcommand(),    infoSubcommand(), loudnessSubcommand(), normalizeSubcommand(),
#ifdef QUORVEL_MEDIA
        splitPlanSubcommand(),
#endif
    };
    return list;
}

Json jsonDocument(const std::string& command)
{
    Json document;
    document["schema"] = kJsonSchema;
    document["subcommand"] = command;
    return document;
}

void Interruption::raise()
{
    m_requested.store(true);
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_listener)
        m_listener();
}

void Interruption::listen(std::function<void()> listener)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_listener = std::move(listener);
}

} // namespace cli
