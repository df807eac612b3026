// The look the start page's big buttons share.
export const startButtonClass =
  "h-auto w-[500px] rounded-full bg-primary p-12 text-5xl font-black text-secondary hover:bg-primary/90";
