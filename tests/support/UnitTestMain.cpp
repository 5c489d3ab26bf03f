/*
 * Runs the unit tests, giving each a temporary home, without starting JUCE's GUI.
 */
#include "PerTestHome.h"

#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append (new VELMOR::test::PerTestHome());
    return RUN_ALL_TESTS();
}
