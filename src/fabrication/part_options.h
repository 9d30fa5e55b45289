#pragma once
// The settings every stage that makes or checks parts shares: how pieces are
// told apart and what the connector system takes off them.

#include "fabrication/connector_system.h"

namespace sarvel {

// How pieces are told apart and what the workshop takes off them.
struct PartOptions {
    double length_tol = 0.001;  // strut lengths and panel sides, metres
    double angle_tol = 0.5;     // strut end bends, degrees
    bool one_sided = false;     // a panel and its mirror image are different parts
    double strut_width = 0.0;   // millimetres: panels are inset by half of it
    ConnectorSystem system;     // the hubs: the setback of every strut end
};

}  // namespace sarvel
