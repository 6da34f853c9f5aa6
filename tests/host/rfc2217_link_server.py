#!/usr/bin/python3
# An RFC 2217 server on a loopback port for the link's tests, built on pyserial's PortManager
# over its loop:// port: bytes come back as they were sent, RTS comes back as CTS and DTR as
# DSR. Prints the port it listens on, serves one client, and ends when the client goes.
import socket
import sys
import threading
import time

try:
    import serial
    import serial.rfc2217
except ImportError:
    print("no-pyserial", flush=True)
    sys.exit(0)


def main():
    port = serial.serial_for_url("loop://", timeout=0.01)
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    listener.settimeout(20)
    print(listener.getsockname()[1], flush=True)
    client, _ = listener.accept()
    client.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    lock = threading.Lock()

    class Connection:
        def write(self, data):
            with lock:
                client.sendall(data)

    manager = serial.rfc2217.PortManager(port, Connection())
    running = True

    def serial_to_network():
        while running:
            data = port.read(4096)
            if data:
                Connection().write(b"".join(manager.escape(data)))
            manager.check_modem_lines()
            time.sleep(0.002)

    pump = threading.Thread(target=serial_to_network, daemon=True)
    pump.start()
    client.settimeout(20)
    try:
        while True:
            data = client.recv(4096)
            if not data:
                break
            port.write(b"".join(manager.filter(data)))
    except OSError:
        pass
    running = False


main()
