#pragma once
// Something a destructible prop does when it breaks, found in the prop's hierarchy.

class IDestructWithAction {
public:
    virtual ~IDestructWithAction() = default;
    // True lets the prop break into debris as usual; false means the action takes the place
    // of the break (no debris, no break sound).
    virtual bool DoAction() = 0;
};
