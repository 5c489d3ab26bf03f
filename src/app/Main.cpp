#include "app/VELMORApplication.h"

START_JUCE_APPLICATION (VELMOR::VELMORApplication)
