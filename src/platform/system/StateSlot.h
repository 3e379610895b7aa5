#pragma once
// The state a part of the platform works on: its own until the application hands it one that
// lives in the shared application state, and its own again when handed none.

template <typename State>
class StateSlot {
 public:
  State& inForce() { return *inForce_; }
  void use(State* state) { inForce_ = state != nullptr ? state : &own_; }

 private:
  State own_;
  State* inForce_ = &own_;
};
