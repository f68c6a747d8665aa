// The DTM state machine's states, numbered as the base library numbers them.
#pragma once

#include <string>

enum class DtmState : int {
  Up = 0,
  NewCreated = 1,
  NewEnabled = 2,
  ExistingCreated = 3,
  Running = 4,
  Configured = 5,
  GoingOffline = 6,
  Online = 7,
  GoingOnline = 8,
  Destroyed = 9,
  CommunicationSet = 10,
  Zombie = 11,
};

// "Up", "NewCreated", ... and "?Unknown State?" for any other number.
std::u16string DtmStateName(int state);
