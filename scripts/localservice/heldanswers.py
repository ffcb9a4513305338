"""Answers that wait at a named gate until the test opens it: a test sees what
a client does while its request is in flight, without timing anything. A
program {"mode": "held", "gate": NAME, ...} holds each request it takes until
the control call "gate/open" with {"gate": NAME}, and every later one not at
all. Its answer is the one a plain program with the same fields gives: the
head at once, then, while the gate is shut, one byte of the body every half
second (never the last one), so that the client's receive time-out never
ends the wait; the rest once it opens."""

import threading

# A gate nobody opens lets its requests go after this long, so that a test
# that fails half-way never keeps a connection for ever.
HOLD_LIMIT_SECONDS = 120
TICK_SECONDS = 0.5


class Gates:
    def __init__(self):
        self._lock = threading.Lock()
        self._gates = {}

    def _gate(self, name):
        with self._lock:
            return self._gates.setdefault(str(name), threading.Event())

    def wait(self, name, stopping, tick):
        """Returns once the gate is open; calls tick() every TICK_SECONDS
        while it is shut."""
        gate = self._gate(name)
        waited = 0.0
        while not gate.is_set() and not stopping.is_set() and waited < HOLD_LIMIT_SECONDS:
            if not gate.wait(TICK_SECONDS):
                tick()
            waited += TICK_SECONDS

    def open(self, name):
        self._gate(name).set()

    def clear(self):
        with self._lock:
            for gate in self._gates.values():
                gate.set()
            self._gates.clear()


GATES = Gates()
