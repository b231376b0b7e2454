package gloopjvm;

import java.io.InputStream;
import java.net.InetAddress;
import java.net.ServerSocket;
import java.net.Socket;

/**
 * A process that ends normally while an HTTP exchange of the engine is still on its way: a ranking
 * post to a loopback server that takes the request and never answers, then main returns. The
 * native library's static objects are destroyed at exit with the exchange still waiting, and the
 * process must still end with status 0.
 */
public final class ExitWithAnExchangeOpen {
  public static void main(String[] args) throws Exception {
    try (ServerSocket server = new ServerSocket(0, 1, InetAddress.getLoopbackAddress())) {
      GameProbe.postScore(1, 250, "http://127.0.0.1:" + server.getLocalPort() + "/postranking");
      Socket taken = server.accept();
      // The request has arrived: the exchange is open on the Java worker, its completion waits
      // on the native side.
      InputStream in = taken.getInputStream();
      byte[] buffer = new byte[256];
      if (in.read(buffer) <= 0) throw new AssertionError("the post sent nothing");
      System.out.println("posted; exiting with the exchange open");
    }
  }

  private ExitWithAnExchangeOpen() {}
}
