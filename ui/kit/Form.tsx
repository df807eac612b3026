import * as React from "react";
import { Label as LabelPrimitive, Slot as SlotPrimitive } from "radix-ui";
import {
  Controller,
  FormProvider,
  useFormContext,
  useFormState,
  type ControllerProps,
  type FieldPath,
  type FieldValues,
  type FormProviderProps,
} from "react-hook-form";

import { inlineMessageLook } from "./InlineMessage";
import { cn } from "./utils";
import { Label } from "./Label";

// The controls of one form by field name, so a refused submit can find its first invalid one.
const FormControlsContext = React.createContext<Map<string, HTMLElement> | null>(null);

const inDocumentOrder = (a: Node, b: Node) =>
  a.compareDocumentPosition(b) & Node.DOCUMENT_POSITION_FOLLOWING ? -1 : 1;

/**
 * The facility's provider. After a refused submit it moves the focus to the
 * first invalid field, once that field is drawn invalid and described by its
 * message, so moving there reads the message. The facility's own focusing
 * comes before that draw and reads nothing: forms turn it off
 * (`shouldFocusError: false`) and leave it to this.
 */
function Form<TFieldValues extends FieldValues, TContext = unknown, TTransformedValues = TFieldValues>({
  children,
  ...form
}: FormProviderProps<TFieldValues, TContext, TTransformedValues>) {
  const [controls] = React.useState(() => new Map<string, HTMLElement>());
  const { submitCount } = form.formState;
  const { getFieldState } = form;
  React.useEffect(() => {
    if (submitCount === 0) return;
    const invalid = [...controls]
      .filter(([name]) => getFieldState(name as FieldPath<TFieldValues>).invalid)
      .map(([, element]) => element)
      .sort(inDocumentOrder);
    invalid[0]?.focus();
  }, [submitCount, controls, getFieldState]);
  return (
    <FormProvider {...form}>
      <FormControlsContext.Provider value={controls}>{children}</FormControlsContext.Provider>
    </FormProvider>
  );
}

type FormFieldContextValue<
  TFieldValues extends FieldValues = FieldValues,
  TName extends FieldPath<TFieldValues> = FieldPath<TFieldValues>,
> = {
  name: TName;
};

const FormFieldContext = React.createContext<FormFieldContextValue | null>(null);

function FormField<
  TFieldValues extends FieldValues = FieldValues,
  TName extends FieldPath<TFieldValues> = FieldPath<TFieldValues>,
>({ ...props }: ControllerProps<TFieldValues, TName>) {
  return (
    <FormFieldContext.Provider value={{ name: props.name }}>
      <Controller {...props} />
    </FormFieldContext.Provider>
  );
}

type FormItemContextValue = {
  id: string;
};

const FormItemContext = React.createContext<FormItemContextValue | null>(null);

function useFormField() {
  const fieldContext = React.useContext(FormFieldContext);
  const itemContext = React.useContext(FormItemContext);
  if (!fieldContext) {
    throw new Error("useFormField should be used within <FormField>");
  }
  if (!itemContext) {
    throw new Error("useFormField should be used within <FormItem>");
  }

  const { getFieldState } = useFormContext();
  // Subscribes to this field only, so other fields' changes don't re-render it.
  const formState = useFormState({ name: fieldContext.name });

  const fieldState = getFieldState(fieldContext.name, formState);
  const { id } = itemContext;

  return {
    id,
    name: fieldContext.name,
    submitCount: formState.submitCount,
    formItemId: `${id}-form-item`,
    formDescriptionId: `${id}-form-item-description`,
    formMessageId: `${id}-form-item-message`,
    ...fieldState,
  };
}

function FormItem({ className, ...props }: React.ComponentProps<"div">) {
  const id = React.useId();

  return (
    <FormItemContext.Provider value={{ id }}>
      <div data-slot="form-item" className={cn("space-y-2", className)} {...props} />
    </FormItemContext.Provider>
  );
}

function FormLabel({ className, ...props }: React.ComponentProps<typeof LabelPrimitive.Root>) {
  const { error, formItemId } = useFormField();

  return (
    <Label
      data-slot="form-label"
      data-error={!!error}
      className={cn(error && "text-destructive", className)}
      htmlFor={formItemId}
      {...props}
    />
  );
}

function FormControl({ ...props }: React.ComponentProps<typeof SlotPrimitive.Slot>) {
  const { error, name, formItemId, formDescriptionId, formMessageId } = useFormField();
  const controls = React.useContext(FormControlsContext);
  const register = React.useCallback(
    (element: HTMLElement | null) => {
      if (!controls) return;
      if (!element) {
        controls.delete(name);
        return;
      }
      controls.set(name, element);
      return () => {
        if (controls.get(name) === element) controls.delete(name);
      };
    },
    [controls, name],
  );

  return (
    <SlotPrimitive.Slot
      ref={register}
      data-slot="form-control"
      id={formItemId}
      aria-describedby={!error ? formDescriptionId : `${formDescriptionId} ${formMessageId}`}
      aria-invalid={!!error}
      {...props}
    />
  );
}

function FormDescription({ className, ...props }: React.ComponentProps<"p">) {
  const { formDescriptionId } = useFormField();

  return (
    <p
      data-slot="form-description"
      id={formDescriptionId}
      className={cn("text-[0.8rem] text-muted-foreground", className)}
      {...props}
    />
  );
}

function FormMessage({ className, children, ...props }: React.ComponentProps<"p">) {
  const { error, formMessageId, submitCount } = useFormField();
  const body = error ? String(error.message ?? "") : children;

  if (!body) {
    return null;
  }

  // An alert mounted with its text, a new one for each new text and each refused submit (see InlineMessage).
  return (
    <p
      key={typeof body === "string" ? `${submitCount}:${body}` : undefined}
      role="alert"
      data-slot="form-message"
      id={formMessageId}
      className={cn(inlineMessageLook, "text-[0.8rem]", className)}
      {...props}
    >
      {body}
    </p>
  );
}

export { useFormField, Form, FormItem, FormLabel, FormControl, FormDescription, FormMessage, FormField };
