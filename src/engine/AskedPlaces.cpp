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
    // or the window is read between them).
    const auto recent = [now] (const Asked& a) { return now - a.when <= horizon; };

    return std::any_of (places.begin(), places.end(),
                        [&] (const Asked& a) { return recent (a) && a.place.getPosition() == reported.getPosition(); })
           && std::any_of (places.begin(), places.end(),
                           [&] (const Asked& a)
                           {
                               return recent (a) && a.place.getWidth() == reported.getWidth()
                                      && a.place.getHeight() == reported.getHeight();
                           });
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
