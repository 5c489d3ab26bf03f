/*
 * Swaps in a fresh temporary home before each test and drops it afterwards.
 */
#include "PerTestHome.h"

namespace VELMOR::test
{

void PerTestHome::OnTestStart (const ::testing::TestInfo&)
{
    home = std::make_unique<TemporaryHome>();
}

void PerTestHome::OnTestEnd (const ::testing::TestInfo&)
{
    home.reset();
}

} // namespace VELMOR::test
