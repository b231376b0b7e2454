import java.lang.reflect.InvocationTargetException;
import java.net.URL;
import java.net.URLClassLoader;
import java.nio.file.Path;
import java.util.Arrays;

/**
 * Runs a test class inside a class loader of its own, as Android runs an app: a thread that the
 * VM attaches from native code sees only the system loader, which cannot find the host class.
 * Arguments: the folder of the test's classes, the main class, then the main's arguments.
 */
public final class IsolatedLauncher {
  public static void main(String[] args) throws Exception {
    URL classes = Path.of(args[0]).toUri().toURL();
    URLClassLoader loader = new URLClassLoader(new URL[] {classes}, ClassLoader.getPlatformClassLoader());
    Class<?> main = Class.forName(args[1], true, loader);
    try {
      main.getMethod("main", String[].class).invoke(null, (Object) Arrays.copyOfRange(args, 2, args.length));
    } catch (InvocationTargetException e) {
      e.getCause().printStackTrace();
      System.exit(1);
    }
  }

  private IsolatedLauncher() {}
}
