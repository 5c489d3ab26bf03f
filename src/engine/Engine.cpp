#include "Engine.h"

namespace VELMOR
{

Engine::Engine (WindowHost& hostToDrive, ApplicationDescriptor descriptorToUse)
    : host (hostToDrive)
    , descriptor (std::move (descriptorToUse))
{
}

Engine::~Engine() = default;

void Engine::pointerEntered (juce::Point<int>) {}

void Engine::windowBoundsChanged() {}

void Engine::globalGhostCommand() {}

} // namespace VELMOR
