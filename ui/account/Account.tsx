import { useEffect, useState } from "react";
import { useForm, type FieldValues, type Path, type UseFormReturn } from "react-hook-form";
import { zodResolver } from "@hookform/resolvers/zod";
import { Link } from "react-router";
import { z } from "zod";

import {
  AlertDialog,
  AlertDialogCancel,
  AlertDialogContent,
  AlertDialogDescription,
  AlertDialogFooter,
  AlertDialogHeader,
  AlertDialogTitle,
} from "../kit/AlertDialog";
import { Button } from "../kit/Button";
import { Card, CardContent, CardFooter, CardHeader, CardTitle } from "../kit/Card";
import { Form, FormControl, FormField, FormItem, FormLabel, FormMessage } from "../kit/Form";
import { Input } from "../kit/Input";
import { HttpError } from "../cloud/httpClient";
import { bearer, buildClient, client, failureText } from "../cloud/service";
import { useToken } from "../cloud/session";

// Lengths count characters, not UTF-16 units; nothing is trimmed.
const length = (text: string) => [...text].length;
const passwordLength = "Password is required, must be longer then 3 characters";

export const logInFormSchema = z.object({
  username: z.string().refine((text) => length(text) >= 1, "Username is required"),
  password: z.string().refine((text) => length(text) >= 1, "Password is required"),
});

// One refinement over the whole form, so the match is checked even when
// another field is too short.
export const signUpFormSchema = z
  .object({ username: z.string(), password: z.string(), passwordConfirm: z.string() })
  .superRefine((values, context) => {
    const fail = (path: keyof typeof values, message: string) =>
      context.addIssue({ code: "custom", path: [path], message });
    if (length(values.username) < 4) fail("username", "Username must be longer then 3 characters");
    if (length(values.password) < 4) fail("password", passwordLength);
    if (length(values.passwordConfirm) < 4) fail("passwordConfirm", passwordLength);
    else if (values.passwordConfirm !== values.password) fail("passwordConfirm", "Password does not match");
  });

type LogInValues = z.infer<typeof logInFormSchema>;
type SignUpValues = z.infer<typeof signUpFormSchema>;

/** What a refused sign-up or log-in shows: the service's own words when it sent some. */
export function sessionFailureText(error: unknown): string {
  if (error instanceof HttpError && error.response) {
    const body = error.response.data;
    if (typeof body === "string" && body !== "") return body;
    if (body && typeof body === "object") {
      const said = (body as Record<string, unknown>).message ?? (body as Record<string, unknown>).error;
      return typeof said === "string" && said !== "" ? said : JSON.stringify(body);
    }
  }
  if (error instanceof Error && error.message) return error.message;
  return String(error);
}

function TextField<T extends FieldValues>({
  form,
  name,
  placeholder,
  masked,
  disabled,
}: {
  form: UseFormReturn<T>;
  name: Path<T>;
  placeholder: string;
  masked?: boolean;
  disabled: boolean;
}) {
  return (
    <FormField
      control={form.control}
      name={name}
      render={({ field }) => (
        <FormItem>
          {/* The form shows only placeholders; a screen reader still needs a name that stays once typed over. */}
          <FormLabel className="sr-only">{placeholder}</FormLabel>
          <FormControl>
            <Input
              {...field}
              placeholder={placeholder}
              type={masked ? "password" : "text"}
              autoComplete="off"
              disabled={disabled}
            />
          </FormControl>
          <FormMessage />
        </FormItem>
      )}
    />
  );
}

function BackLink({ disabled = false }: { disabled?: boolean }) {
  if (disabled) {
    return (
      <Button variant="outline" disabled>
        Back
      </Button>
    );
  }
  return (
    <Button variant="outline" asChild>
      <Link to="/Mainpage">Back</Link>
    </Button>
  );
}

export function LogIn() {
  const [, setToken] = useToken();
  const [disabled, setDisabled] = useState(false);
  const [error, setError] = useState("");
  // Each failed attempt's words are a new alert, also when they are the last one's.
  const [attempt, setAttempt] = useState(0);
  // The kit's form moves the focus to a refused field once it is drawn with its message.
  const logInForm = useForm<LogInValues>({
    resolver: zodResolver(logInFormSchema),
    defaultValues: { username: "", password: "" },
    shouldFocusError: false,
  });
  const signUpForm = useForm<SignUpValues>({
    resolver: zodResolver(signUpFormSchema),
    defaultValues: { username: "", password: "", passwordConfirm: "" },
    shouldFocusError: false,
  });

  const startSession = async (path: "/auth/log-in" | "/auth/sign-up", username: string, password: string) => {
    setError("");
    setDisabled(true);
    try {
      const answer = await client.post<{ session_token?: unknown }>(path, { username, password });
      const token = answer.data?.session_token;
      if (typeof token !== "string") throw new Error("Malformed server response");
      // The page turns into the signed-in view; this one is gone.
      setToken(token);
    } catch (failure) {
      setError(sessionFailureText(failure));
      setAttempt((count) => count + 1);
      setDisabled(false);
    }
  };

  const onSubmitLogIn = (values: LogInValues) => startSession("/auth/log-in", values.username, values.password);
  const onSubmitSignUp = (values: SignUpValues) => startSession("/auth/sign-up", values.username, values.password);

  return (
    <Card className="w-[850px]">
      <CardHeader>
        <CardTitle role="heading" aria-level={1} className="text-center text-5xl font-extrabold">
          Account
        </CardTitle>
      </CardHeader>
      <CardContent>
        <div className="flex justify-evenly">
          <div className="w-2/5">
            <h2 className="mb-4 text-2xl font-bold">Log In</h2>
            <Form {...logInForm}>
              <form onSubmit={logInForm.handleSubmit(onSubmitLogIn)} className="space-y-4" aria-label="Log In">
                <TextField form={logInForm} name="username" placeholder="Username" disabled={disabled} />
                <TextField form={logInForm} name="password" placeholder="Password" masked disabled={disabled} />
                <Button type="submit" disabled={disabled}>
                  Log In
                </Button>
              </form>
            </Form>
          </div>
          <div className="w-2/5">
            <h2 className="mb-4 text-2xl font-bold">Sign Up</h2>
            <Form {...signUpForm}>
              <form onSubmit={signUpForm.handleSubmit(onSubmitSignUp)} className="space-y-4" aria-label="Sign Up">
                <TextField form={signUpForm} name="username" placeholder="Username" disabled={disabled} />
                <TextField form={signUpForm} name="password" placeholder="Password" masked disabled={disabled} />
                <TextField
                  form={signUpForm}
                  name="passwordConfirm"
                  placeholder="Confirm Password"
                  masked
                  disabled={disabled}
                />
                <Button type="submit" disabled={disabled}>
                  Sign Up
                </Button>
              </form>
            </Form>
          </div>
        </div>
        {/* Mounted with its text: an alert whose text changes in place is never heard. */}
        {error && (
          <p key={attempt} className="mt-6 text-center text-destructive" role="alert">
            {error}
          </p>
        )}
      </CardContent>
      <CardFooter>
        <BackLink disabled={disabled} />
      </CardFooter>
    </Card>
  );
}

/** The user name the service knows the token by, or the failure's text. */
export function useWhoami(token: string): { username: string; error: string } {
  const [state, setState] = useState({ username: "", error: "" });
  useEffect(() => {
    let current = true;
    setState({ username: "", error: "" });
    client.get<{ username?: unknown }>("/api/whoami", { headers: bearer(token) }).then(
      (answer) => {
        const username = answer.data?.username;
        if (current) setState({ username: typeof username === "string" ? username : "", error: "" });
      },
      (failure: unknown) => {
        if (current) setState({ username: "", error: failureText(failure) });
      },
    );
    return () => {
      current = false;
    };
  }, [token]);
  return state;
}

export function ManageAccount() {
  const [token, setToken] = useToken();
  const { username, error } = useWhoami(token);
  const [dialogOpen, setDialogOpen] = useState(false);

  const deleteAccount = () => {
    setDialogOpen(false);
    buildClient(token)
      .default.deleteApiMe()
      .then(() => setToken(""))
      .catch((failure: unknown) => console.error("Deleting the account failed:", failure));
  };
  const logout = () => setToken("");

  return (
    <Card className="w-[650px]">
      <CardHeader>
        <CardTitle role="heading" aria-level={1} className="text-center text-5xl font-extrabold">
          Account
        </CardTitle>
      </CardHeader>
      <CardContent className="flex flex-col items-start gap-4">
        <p>Logged in as: {username}</p>
        <Button variant="destructive" onClick={() => setDialogOpen(true)}>
          Delete Account
        </Button>
        {error && (
          <p className="w-full text-center text-destructive" role="alert">
            {error}
          </p>
        )}
      </CardContent>
      <CardFooter className="justify-between">
        <BackLink />
        <Button variant="outline" onClick={logout}>
          Log Out
        </Button>
      </CardFooter>
      <AlertDialog open={dialogOpen} onOpenChange={setDialogOpen}>
        <AlertDialogContent>
          <AlertDialogHeader>
            <AlertDialogTitle>Are you absolutely sure?</AlertDialogTitle>
            <AlertDialogDescription>
              This action cannot be undone. This will permanently delete your account and remove your data from our
              servers. You will keep your local files.
            </AlertDialogDescription>
          </AlertDialogHeader>
          <AlertDialogFooter>
            <AlertDialogCancel>Cancel</AlertDialogCancel>
            <Button variant="destructive" onClick={deleteAccount}>
              Delete Account
            </Button>
          </AlertDialogFooter>
        </AlertDialogContent>
      </AlertDialog>
    </Card>
  );
}

export function LoggedOut() {
  return <p>You are logged out, please log in to enable syncing and sharing.</p>;
}

/** The account page: sign in or up, or manage the signed-in account. */
export function Account() {
  const [token] = useToken();
  return (
    <main className="flex min-h-svh w-full items-center justify-center">{token ? <ManageAccount /> : <LogIn />}</main>
  );
}
