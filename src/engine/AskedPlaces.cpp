#include "engine/AskedPlaces.h"

#include <algorithm>

namespace VELMOR
{

void AskedPlaces::add (juce::Rectangle<int> place, double now)
{
    while (! places.empty() && (places.size() >= capacity || now - places.front().when > horizon))
        places.pop_front();

    places.push_back ({ place, now });
}

bool AskedPlaces::isOnTheWay (juce::Rectangle<int> reported, double now) const
{
    if (places.empty() || reported == places.back().place)
        return false;

    // A report may carry the position of one request and the size of
    // another (the window manager applies a move and a resize in two steps,
    // or the window is read between them): the position gives it away.
    return std::any_of (places.begin(), places.end(),
                        [reported, now] (const Asked& a)
                        { return now - a.when <= horizon && a.place.getPosition() == reported.getPosition(); });
}

void AskedPlaces::clear()
{
    places.clear();
}

std::optional<juce::Rectangle<int>> AskedPlaces::latest (double now) const
{
    if (places.empty() || now - places.back().when > horizon)
        return std::nullopt;

    return places.back().place;
}

} // namespace VELMOR
