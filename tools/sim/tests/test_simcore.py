import subprocess
import sys
import textwrap
import unittest

from peerutil import SIM

# A peer's main thread waits on its stop event in short steps, taking the event's own lock each
# time; the signal is delivered inside that step here, on purpose, rather than by luck.
SIGNAL_WHILE_THE_EVENT_IS_LOCKED = textwrap.dedent("""
    import os, signal, sys
    sys.path.insert(0, %r)
    import simcore
    life = simcore.Life(30)
    life.stop_on(signal.SIGTERM)
    with life.stop._cond:
        os.kill(os.getpid(), signal.SIGTERM)
        for _ in range(1000):
            pass
    life.wait()
    print("ended")
""")


class LifeTest(unittest.TestCase):
    def test_a_signal_ends_the_wait_whatever_lock_the_main_thread_holds(self):
        child = subprocess.run([sys.executable, "-c", SIGNAL_WHILE_THE_EVENT_IS_LOCKED % SIM],
                               capture_output=True, text=True, timeout=20)
        self.assertEqual((child.returncode, child.stdout.strip()), (0, "ended"), child.stderr)


if __name__ == "__main__":
    unittest.main()
