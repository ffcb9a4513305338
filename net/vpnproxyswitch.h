#pragma once

// Moves the engine's traffic onto the connected VPN node and back. The
// engine side implements it (its proxy tasks run on the engine's UI thread
// and take the node's address from AccountSession::NodeServer when they run,
// so a switch that runs after the connection ended switches to nothing) and
// hands it to AccountSession::SetProxySwitch once the engine is up; until
// then the connection code only keeps its own state.
class VpnProxySwitch {
 public:
  virtual ~VpnProxySwitch() = default;
  // Queues the switch to the node's proxy; false when there is no browser
  // yet through which the engine's settings can be reached.
  virtual bool PostConnect() = 0;
  // Queues the switch back to direct connections; false as above.
  virtual bool PostDisconnect() = 0;
};
