# How a test server tells the test where it listens. The test starts it with
# PORT 0: the server binds a port the system picks, so no other process can
# take that port between the choice and the bind, and once it listens it
# writes the port's number as one line to file descriptor 3, which the test
# reads and then waits no longer.
import os


def announce(port):
    os.write(3, b"%d\n" % port)
    os.close(3)
