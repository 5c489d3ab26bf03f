#pragma once

#include "TemporaryHome.h"

#include <gtest/gtest.h>

#include <memory>

namespace VELMOR::test
{

/** A GoogleTest listener that gives every test its own temporary HOME, so that
    tests never touch a real user's files and can run in any order.
*/
class PerTestHome final : public ::testing::EmptyTestEventListener
{
public:
    void OnTestStart (const ::testing::TestInfo&) override;
    void OnTestEnd (const ::testing::TestInfo&) override;

private:
    std::unique_ptr<TemporaryHome> home;
};

} // namespace VELMOR::test
